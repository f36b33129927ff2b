#include "messages/Messages.h"

#include <iostream>

std::string MessageLine(MessageKind kind, const std::string &text)
{
    switch (kind) {
    case MessageKind::Warning:
        return "powermeter: warning: " + text;
    case MessageKind::Plugin:
        return text.empty() ? "plugin:" : "plugin: " + text;
    case MessageKind::Note:
    case MessageKind::Error:
        break;
    }
    return "powermeter: " + text;
}

void Say(MessageKind kind, const std::string &text)
{
    // std::cerr is unbuffered (unitbuf) and kept in step with C's stderr,
    // so no flush is called: UBSan's check of that member call needs a
    // descriptor, and a message may report that descriptors ran out.
    std::cerr << MessageLine(kind, text) << '\n';
}

std::string Plural(long long count, const std::string &one, const std::string &many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}
