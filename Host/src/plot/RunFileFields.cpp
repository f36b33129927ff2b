/*
 * Reads single fields of a saved run in place, as views. It trims them, parses numbers without the
 * locale's decimal comma and with "nan" and "inf" spelled out, quotes fields for messages, turns
 * UTC text into seconds since 1970, and converts mW or W to dBm.
 */
#include "plot/RunFileFields.h"

#include "formats/UtcTime.h"
#include "Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

// Compares text with a lowercase word, folding only A to Z, so "NaN" and "INF" match "nan" and
// "inf".
bool RunFileSameLetters(std::string_view text, const char *lower)
{
    std::size_t length = std::strlen(lower);
    if (text.size() != length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i])
            return false;
    }
    return true;
}

} // namespace

std::string_view RunFileTrim(std::string_view text)
{
    // A field made only of spaces and tabs gives an empty view.
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return std::string_view();
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

/* A number as powermeter writes it, "nan", "inf" and "-inf" included;
 * never the locale's decimal comma. */
bool RunFileNumber(std::string_view field, double &value)
{
    std::string_view text = RunFileTrim(field);
    const char *begin = text.data();
    const char *end = begin + text.size();
    // from_chars takes no leading '+', so one is skipped here. A '-' after it is refused: "+1.5"
    // reads as 1.5, and "+-1" fails.
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end || (*begin == '-' && begin != text.data()))
        return false; // "+-1"
    auto result = std::from_chars(begin, end, value);
    // The whole field must be consumed, so "1.5x" fails. Text that from_chars does not take whole,
    // such as "-nan", is then matched against the spelled-out words.
    if (result.ec == std::errc() && result.ptr == end)
        return true;
    if (RunFileSameLetters(text, "nan") || RunFileSameLetters(text, "-nan") || RunFileSameLetters(text, "+nan")) {
        value = RunFileNotANumber;
        return true;
    }
    for (const char *word : {"inf", "+inf", "infinity", "+infinity"}) {
        if (RunFileSameLetters(text, word)) {
            value = RunFileInfinity;
            return true;
        }
    }
    if (RunFileSameLetters(text, "-inf") || RunFileSameLetters(text, "-infinity")) {
        value = -RunFileInfinity;
        return true;
    }
    return false;
}

/* A field as an error shows it: quoted, control bytes and bytes that
 * are no UTF-8 escaped ("\\x01"), and cut when long. */
std::string RunFileQuote(std::string_view text)
{
    std::string shown = "'";
    std::size_t at = 0;
    // At most 40 characters are shown, where a UTF-8 sequence or an escaped byte counts as one.
    // Text left over adds "...".
    for (std::size_t characters = 0; at < text.size() && characters < 40; ++characters) {
        auto c = static_cast<unsigned char>(text[at]);
        std::uint32_t code = 0;
        std::size_t length =
            c < 0x80 ? 1 : Utf8Sequence(reinterpret_cast<const unsigned char *>(text.data()) + at, text.size() - at, code);
        // Control bytes, DEL and bytes that start no valid UTF-8 sequence are shown one byte at a
        // time, as \x followed by two hex digits.
        if (c < 0x20 || c == 0x7f || length == 0) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
            shown += escaped;
            ++at;
            continue;
        }
        shown.append(text.substr(at, length));
        at += length;
    }
    return shown + (at < text.size() ? "..." : "") + "'";
}

/* "2026-12-11" from "2026-12-11T16:21:47.123Z"; empty if it is no such
 * time. */
double RunFileUtc(std::string_view utc)
{
    UtcMicroseconds at;
    if (!ParseUtc(utc, at))
        return RunFileNotANumber;
    // Microseconds to seconds: 1,500,000 µs gives 1.5 s.
    return static_cast<double>(at.time_since_epoch().count()) / 1e6;
}

double RunFileToDbm(double value, RunFileUnit unit)
{
    switch (unit) {
    case RunFileUnit::Milliwatt:
        // 10·log10 of the power in mW: 0 gives -inf, and a negative value gives NaN. Watts are
        // first scaled by 1000, so 2 W becomes 2000 mW, about 33.01 dBm.
        return value < 0.0 ? RunFileNotANumber : 10.0 * std::log10(value);
    case RunFileUnit::Watt:
        return value < 0.0 ? RunFileNotANumber : 10.0 * std::log10(value * 1000.0);
    case RunFileUnit::Dbm:
        break;
    }
    return value;
}
