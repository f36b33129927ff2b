#include "plot/SvgText.h"

#include "plot/PlotFrame.h"
#include "Utf8.h"

#include <cstdint>

namespace {

/* The code point of the UTF-8 sequence at text[at] and its length; 0 as
 * length for bytes that are no valid sequence (overlong, surrogate, too
 * large, cut short). */
std::size_t SvgPlotUtf8(const std::string &text, std::size_t at, std::uint32_t &code)
{
    return Utf8Sequence(reinterpret_cast<const unsigned char *>(text.data()) + at, text.size() - at, code);
}

/* Characters XML 1.0 allows in a document. */
bool SvgPlotXmlCharacter(std::uint32_t code)
{
    return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code < 0xd800) ||
           (code >= 0xe000 && code < 0xfffe) || code >= 0x10000;
}

} // namespace

/* text as XML character data or an attribute value: markup escaped, and
 * what XML cannot hold (bad UTF-8, control characters) as U+FFFD. At most
 * longest characters, then an ellipsis. */
std::string SvgPlotText(const std::string &text, std::size_t longest)
{
    std::string xml;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (characters++ == longest) {
            xml += "\xe2\x80\xa6";
            break;
        }
        std::uint32_t code = 0;
        std::size_t length = SvgPlotUtf8(text, i, code);
        if (length == 1 && (code == 0x9 || code == 0xa || code == 0xd)) {
            xml += ' '; // one line of text
            ++i;
            continue;
        }
        if (length == 0 || !SvgPlotXmlCharacter(code)) {
            xml += "\xef\xbf\xbd";
            i += length == 0 ? 1 : length;
            continue;
        }
        switch (code) {
        case '&': xml += "&amp;"; break;
        case '<': xml += "&lt;"; break;
        case '>': xml += "&gt;"; break;
        case '"': xml += "&quot;"; break;
        case '\'': xml += "&apos;"; break;
        default: xml.append(text, i, length);
        }
        i += length;
    }
    return xml;
}

/* Characters, not bytes, of UTF-8 text. */
std::size_t SvgPlotCharacters(const std::string &text)
{
    std::size_t characters = 0;
    for (char c : text)
        characters += (static_cast<unsigned char>(c) & 0xc0) != 0x80 ? 1 : 0;
    return characters;
}

std::string SvgPlotCoordinate(double value)
{
    return SvgPlotNumber(value, 2);
}

std::string SvgPlotDbm(double dbm)
{
    return SvgPlotNumber(dbm, 3);
}

/* A limit as the plug-in gives it: "-100", "12.5". */
std::string SvgPlotShort(double value)
{
    std::string text = SvgPlotNumber(value, 3);
    if (text.find('.') != std::string::npos && text.find('e') == std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

/* "1 reading", "3 readings". */
std::string SvgPlotCount(long long count, const char *what)
{
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

