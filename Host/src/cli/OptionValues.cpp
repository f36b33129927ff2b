/*
 * Parses command-line values into numbers and returns an error text, empty on success. Every
 * number passes OptionDecimalShape before strtod sees it, so hex, "inf" and "nan" never reach
 * strtod. Times add a unit suffix on top, and OptionTimeInRange bounds the seconds for both
 * OptionSeconds and OptionWait. Outputs are written only when the whole value passes, so a refused
 * value leaves the caller's variable as it was.
 */
#include "cli/OptionValues.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

std::string Quoted(const std::string &text)
{
    return "'" + text + "'";
}

/* Digits with at most one point and at least one digit, an optional sign
 * before and an optional exponent after. */
bool OptionDecimalShape(const std::string &text)
{
    std::size_t at = 0;
    auto digits = [&] {
        std::size_t start = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        return at - start;
    };
    // Example: "-.5" passes with whole 0 and fraction 1, while "." alone or "+" alone fails the
    // digit count below.
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    std::size_t whole = digits();
    std::size_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        fraction = digits();
    }
    if (whole + fraction == 0)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (digits() == 0)
            return false;
    }
    // Anything left over, such as a unit letter, makes the shape fail.
    return at == text.size();
}

/* "-12.5", "3", "1e3": a plain decimal number, whole text. */
bool OptionDecimal(const std::string &text, double &value)
{
    if (!OptionDecimalShape(text))
        return false;
    value = std::strtod(text.c_str(), nullptr); // huge ones come back as inf
    return true;
}

/* "500ms", "2s", "10m", "2h", "1.5": a number and an optional unit, in
 * seconds; false when the text is no such time. */
bool OptionTime(const std::string &text, double &seconds)
{
    static const struct {
        const char *suffix;
        double seconds;
    } Units[] = {{"ms", 0.001}, {"s", 1.0}, {"m", 60.0}, {"h", 3600.0}};
    std::string number = text;
    double scale = 1.0;
    // "ms" is tried before "s", so "500ms" reads as 500 × 0.001 = 0.5 s. If "s" came first, "500m"
    // would be left and fail as a number. With no suffix the whole text is seconds: "1.5" gives
    // 1.5.
    for (const auto &unit : Units) {
        std::string suffix = unit.suffix;
        // The text must be longer than the suffix, so "s" alone is not read as an empty number
        // with a unit.
        if (text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
            number = text.substr(0, text.size() - suffix.size());
            scale = unit.seconds;
            break;
        }
    }
    double value = 0.0;
    if (!OptionDecimal(number, value))
        return false;
    seconds = value * scale;
    return true;
}

/* A positive time, within what the host can honour. */
std::string OptionTimeInRange(const std::string &text, double value)
{
    // The negated test also refuses an infinite value, which strtod returns for huge numbers.
    if (!(value <= OptionMaximumSeconds))
        return Quoted(text) + " is too large (at most 1e9 s, some 31 years)";
    // The run's clock counts milliseconds at best: less would be dropped.
    if (value < OptionMinimumSeconds)
        return Quoted(text) + " is too small (at least 1ms)";
    return std::string();
}

} // namespace

std::string OptionSeconds(const std::string &text, double &seconds)
{
    double value = 0.0;
    if (!OptionTime(text, value))
        return "must be a time like 500ms, 2s, 10m or 1h (a bare number is seconds), not " + Quoted(text);
    // Refuses zero and negative times: "-2s" gives -2 and is refused here.
    if (!(value > 0.0))
        return "must be above 0, not " + Quoted(text);
    std::string problem = OptionTimeInRange(text, value);
    if (problem.empty())
        seconds = value;
    return problem;
}

std::string OptionWait(const std::string &text, double &seconds)
{
    if (text == "forever") {
        seconds = -1.0;
        return std::string();
    }
    double value = 0.0;
    // A bare 0, including "0.0" or "-0", means no wait. It is handled apart because the time path
    // below refuses 0, so "0s" is refused.
    if (OptionDecimal(text, value) && value == 0.0) {
        seconds = 0.0;
        return std::string();
    }
    if (!OptionTime(text, value) || !(value > 0.0))
        return "must be a time like 30s or 5m (a bare number is seconds), 0, or forever, not " + Quoted(text);
    std::string problem = OptionTimeInRange(text, value);
    if (problem.empty())
        seconds = value;
    return problem;
}

std::string OptionCount(const std::string &text, long &count)
{
    bool digitsOnly = !text.empty();
    // A sign is accepted only as the first character; a second sign or any other non-digit makes
    // digitsOnly false. An empty text starts false.
    for (std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0; i < text.size(); ++i)
        digitsOnly = digitsOnly && std::isdigit(static_cast<unsigned char>(text[i]));
    if (!digitsOnly || text == "-" || text == "+")
        return "must be a whole number like 10, not " + Quoted(text);
    // The value is compared as a double before strtol runs, so a value too large for long gets the
    // range message instead of overflowing. A value like "-5" gets the "1 or more" message.
    double value = std::strtod(text.c_str(), nullptr);
    if (value < 1.0)
        return "must be 1 or more, not " + Quoted(text);
    if (value > static_cast<double>(OptionMaximumCount))
        return Quoted(text) + " is too large (at most " + std::to_string(OptionMaximumCount) + ")";
    count = std::strtol(text.c_str(), nullptr, 10);
    return std::string();
}

std::string OptionOffset(const std::string &text, double &db)
{
    double value = 0.0;
    if (!OptionDecimal(text, value))
        return "must be a number of dB like 30 or -1.5, not " + Quoted(text);
    // The negated test also refuses infinity from a huge number.
    if (!(std::fabs(value) <= OptionMaximumDb))
        return Quoted(text) + " is too large (at most 300 dB either way)";
    db = value;
    return std::string();
}

std::string OptionLimits(const std::string &text, double &low, double &high)
{
    // Only the first comma splits the text. "1,2,3" leaves "2,3" as HIGH, which fails the shape
    // test.
    std::size_t comma = text.find(',');
    double first = 0.0;
    double second = 0.0;
    if (comma == std::string::npos || !OptionDecimal(text.substr(0, comma), first) ||
        !OptionDecimal(text.substr(comma + 1), second))
        return "must be two levels in dBm, LOW,HIGH (like -20.5,-19.5), not " + Quoted(text);
    if (!(std::fabs(first) <= OptionMaximumDb && std::fabs(second) <= OptionMaximumDb))
        return Quoted(text) + " is too large (levels of at most 300 dBm either way)";
    // Equal levels are accepted; only LOW above HIGH is refused.
    if (first > second)
        return "LOW must not be above HIGH, not " + Quoted(text);
    low = first;
    high = second;
    return std::string();
}
