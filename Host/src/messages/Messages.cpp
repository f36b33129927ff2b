#include "messages/Messages.h"

#include <cstdio>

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
    // C's stdio, not std::cerr: a message may report that descriptors ran
    // out, and the sanitizers' check of a stream object then needs one.
    std::string line = MessageLine(kind, text) + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string Plural(long long count, const std::string &one, const std::string &many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}
