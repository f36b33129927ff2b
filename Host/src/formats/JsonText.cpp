#include "formats/JsonText.h"

#include "Utf8.h"

#include <cstdint>
#include <cstdio>

/* The length of the valid UTF-8 sequence at text[at], or 0 if none starts there. */
static std::size_t FormatUtf8Length(const std::string &text, std::size_t at)
{
    std::uint32_t code = 0;
    return Utf8Sequence(reinterpret_cast<const unsigned char *>(text.data()) + at, text.size() - at, code);
}

std::string FormatJsonString(const std::string &text)
{
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = FormatUtf8Length(text, i);
        if (length == 0) {
            json += "\\ufffd";
            ++i;
            continue;
        }
        if (length > 1) {
            json.append(text, i, length);
            i += length;
            continue;
        }
        switch (c) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                json += escaped;
            } else {
                json += static_cast<char>(c);
            }
        }
        ++i;
    }
    return json + "\"";
}
