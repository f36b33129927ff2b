/* Where a valid UTF-8 sequence starts in a text, and what it holds: for
 * the JSON, SVG and trace records written from texts a driver or a user
 * gave, which may be anything. */
#ifndef POWERMETER_UTF8_H
#define POWERMETER_UTF8_H

#include <cstddef>
#include <cstdint>

/* The length of the valid UTF-8 sequence at text, of which available
 * bytes may be read, with its code point in code; 0 when none starts
 * there: no overlong forms, no surrogates, nothing past U+10FFFF, nothing
 * cut short. Reads no byte past the ones it needs. */
inline std::size_t Utf8Sequence(const unsigned char *text, std::size_t available, std::uint32_t &code)
{
    if (available == 0)
        return 0;
    const std::uint32_t lead = text[0];
    const std::size_t length = lead < 0x80          ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xe  ? 3
                               : (lead >> 3) == 0x1e ? 4
                                                     : 0;
    if (length == 0 || length > available)
        return 0;
    code = length == 1 ? lead : lead & (0x7fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (text[i] & 0x3fu);
    }
    static const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code < 0xe000))
        return 0;
    return length;
}

#endif /* POWERMETER_UTF8_H */
