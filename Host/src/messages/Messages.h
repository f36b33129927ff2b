/* Everything powermeter says on stderr, in one voice: its own notes,
 * warnings and errors after "powermeter: ", the plug-in's lines after
 * "plugin: ". The prefix is added here, where a line is printed; a screen
 * that shows messages its own way takes the kind and the bare text. */
#ifndef POWERMETER_HOST_MESSAGES_H
#define POWERMETER_HOST_MESSAGES_H

#include <string>

enum class MessageKind {
    Note,    /* "powermeter: TEXT" */
    Warning, /* "powermeter: warning: TEXT" */
    Error,   /* "powermeter: TEXT"; the exit code tells it is one */
    Plugin,  /* "plugin: TEXT", a line the plug-in printed */
};

/* The line as printed, without its line end. */
std::string MessageLine(MessageKind kind, const std::string &text);

/* Prints the line on stderr, flushed at once. */
void Say(MessageKind kind, const std::string &text);

inline void SayNote(const std::string &text)
{
    Say(MessageKind::Note, text);
}
inline void SayWarning(const std::string &text)
{
    Say(MessageKind::Warning, text);
}
inline void SayError(const std::string &text)
{
    Say(MessageKind::Error, text);
}

/* "1 reading", "3 readings": count and the word for it. */
std::string Plural(long long count, const std::string &one, const std::string &many);

#endif /* POWERMETER_HOST_MESSAGES_H */
