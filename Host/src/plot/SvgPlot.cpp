#include "plot/SvgPlot.h"

#include "formats/OutputFiles.h"
#include "readings/ReadingStatistics.h"
#include "Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

/* The picture, and the plot area within it: room on the left for the power
 * ticks, on the right for the mean, minimum and maximum labels, below for
 * the time ticks and the legend. */
constexpr double SvgPlotWidth = 960.0;
constexpr double SvgPlotHeight = 540.0;
constexpr double SvgPlotAreaLeft = 84.0;
constexpr double SvgPlotAreaTop = 72.0;
constexpr double SvgPlotAreaWidth = 746.0;
constexpr double SvgPlotAreaHeight = 376.0;

/* Beyond these a reading is drawn at the edge: the ranges stay numbers a
 * chart can show. */
constexpr double SvgPlotLargestPower = 1.0e9;
constexpr double SvgPlotLargestTime = 1.0e12;

/* A flat run still spans this much, so that its noise is not blown up. */
constexpr double SvgPlotSmallestPowerSpan = 0.1;

/* More dots than this would merge into a band: the line alone shows it. */
constexpr std::size_t SvgPlotMostDots = 600;

/* Rough width of a character of the sans-serif fonts, per font size, for
 * placing the legend and fitting the statistics in. */
constexpr double SvgPlotCharacterWidth = 0.55;

const char *const SvgPlotTraceColour = "#1f5fa8";
const char *const SvgPlotMeanColour = "#1b7f3a";
const char *const SvgPlotExtremeColour = "#7a7a7a";
const char *const SvgPlotFailedColour = "#d62728";
const char *const SvgPlotOutsideColour = "#e67e00";
const char *const SvgPlotLimitColour = "#b0302f";

double SvgPlotClamp(double value, double largest)
{
    return std::max(-largest, std::min(largest, value));
}

/* 1, 2 or 5 times a power of ten, giving about target steps over span. */
double SvgPlotNiceStep(double span, double target)
{
    double raw = span / target;
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double scaled = raw / magnitude;
    double multiple = scaled < 1.5 ? 1.0 : scaled < 3.0 ? 2.0 : scaled < 7.0 ? 5.0 : 10.0;
    return multiple * magnitude;
}

/* The digits after the point that ticks of step need. */
int SvgPlotDecimals(double step)
{
    return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
}

/* from and to widened to whole steps. */
void SvgPlotRound(double &from, double &to, double &step, double target)
{
    if (!(to - from > 0.0))
        to = from + 1.0;
    step = SvgPlotNiceStep(to - from, target);
    from = std::floor(from / step + 1e-9) * step;
    to = std::ceil(to / step - 1e-9) * step;
}

/* ---- Text ------------------------------------------------------------------ */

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

/* text as XML character data or an attribute value: markup escaped, and
 * what XML cannot hold (bad UTF-8, control characters) as U+FFFD. At most
 * longest characters, then an ellipsis. */
std::string SvgPlotText(const std::string &text, std::size_t longest = 120)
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
std::string SvgPlotCount(long count, const char *what)
{
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

/* ---- The document ----------------------------------------------------------- */

bool SvgPlotOutside(const PlotRun &run, double dbm)
{
    return std::isfinite(dbm) && (dbm < run.powerMinimum || dbm > run.powerMaximum);
}

/* A labelled horizontal line across the plot area (mean, extremes, limits). */
struct SvgPlotLevel {
    const char *kind;
    std::string label;
    double dbm;
    const char *colour;
    const char *dashes;
    double labelY = 0.0;
};

class SvgPlotDocument {
public:
    explicit SvgPlotDocument(const PlotRun &run) : run_(run), frame_(SvgPlotFrame(run))
    {
        for (const PlotPoint &point : run.points)
            statistics_.add(point.dbm, SvgPlotOutside(run, point.dbm));
    }

    std::string render()
    {
        std::vector<std::size_t> kept = SvgPlotKept(run_, frame_);
        // A size as well as a viewBox: image converters take the size.
        std::string width = SvgPlotNumber(SvgPlotWidth, 0);
        std::string height = SvgPlotNumber(SvgPlotHeight, 0);
        svg_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
               "\" viewBox=\"0 0 " + width + " " + height +
               "\" font-family=\"DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif\">\n";
        svg_ += "<title>" + SvgPlotText(heading()) + "</title>\n";
        svg_ += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"#ffffff\"/>\n";
        drawHeading();
        drawAxes();
        drawLevels();
        drawReadings(kept);
        drawLegend(kept.size());
        svg_ += "</svg>\n";
        return svg_;
    }

private:
    /* Positions in the plot area, for values the frame was fitted to. */
    double x(double seconds) const
    {
        double at = SvgPlotX(frame_, SvgPlotClamp(seconds, SvgPlotLargestTime));
        return std::max(frame_.left, std::min(right(), at));
    }

    double y(double dbm) const
    {
        double at = SvgPlotY(frame_, SvgPlotClamp(dbm, SvgPlotLargestPower));
        return std::max(frame_.top, std::min(bottom(), at));
    }

    double bottom() const { return frame_.top + frame_.height; }
    double right() const { return frame_.left + frame_.width; }

    std::string heading() const
    {
        std::string title = run_.instrument.empty() ? "power meter run" : run_.instrument;
        return run_.date.empty() ? title : title + " \xe2\x80\x94 " + run_.date;
    }

    void text(double atX, double atY, const std::string &xml, const std::string &attributes)
    {
        svg_ += "<text x=\"" + SvgPlotCoordinate(atX) + "\" y=\"" + SvgPlotCoordinate(atY) + "\"" +
                (attributes.empty() ? "" : " " + attributes) + ">" + xml + "</text>\n";
    }

    void line(const char *kind, double x1, double y1, double x2, double y2, const std::string &attributes)
    {
        svg_ += std::string("<line class=\"") + kind + "\" x1=\"" + SvgPlotCoordinate(x1) + "\" y1=\"" +
                SvgPlotCoordinate(y1) + "\" x2=\"" + SvgPlotCoordinate(x2) + "\" y2=\"" + SvgPlotCoordinate(y2) +
                "\"" + (attributes.empty() ? "" : " " + attributes) + "/>\n";
    }

    void drawHeading()
    {
        text(24, 32, SvgPlotText(heading(), 64), "class=\"title\" font-size=\"19\" font-weight=\"bold\" fill=\"#222222\"");
        const std::string separator = "  \xc2\xb7  ";
        std::string figures = SvgPlotCount(statistics_.count(), "reading") + separator +
                              std::to_string(statistics_.failed()) + " failed";
        if (statistics_.outOfRange() > 0)
            figures += separator + std::to_string(statistics_.outOfRange()) + " infinite";
        if (statistics_.outsideLimits() > 0)
            figures += separator + std::to_string(statistics_.outsideLimits()) + " outside limits";
        auto dbm = [](double value) { return std::isfinite(value) ? SvgPlotDbm(value) + " dBm" : "n/a"; };
        double spread = statistics_.standardDeviationDb();
        figures += separator + "mean " + dbm(statistics_.meanDbm()) + separator + "min " +
                   dbm(statistics_.minimumDbm()) + separator + "max " + dbm(statistics_.maximumDbm()) + separator +
                   "std dev " + (std::isfinite(spread) ? SvgPlotDbm(spread) + " dB" : "n/a");
        // A long line gets a smaller font rather than running off the edge.
        double room = SvgPlotWidth - 2 * 24;
        double characters = static_cast<double>(SvgPlotCharacters(figures));
        double fontSize = std::max(9.0, std::min(13.0, room / (characters * SvgPlotCharacterWidth)));
        text(24, 56, SvgPlotText(figures, figures.size()),
             "class=\"statistics\" font-size=\"" + SvgPlotNumber(fontSize, 1) + "\" fill=\"#444444\"");
    }

    void drawAxes()
    {
        int timeDecimals = SvgPlotDecimals(frame_.timeStep);
        int powerDecimals = SvgPlotDecimals(frame_.powerStep);
        long timeTicks = std::lround((frame_.timeTo - frame_.timeFrom) / frame_.timeStep);
        long powerTicks = std::lround((frame_.powerTo - frame_.powerFrom) / frame_.powerStep);
        svg_ += "<g class=\"grid\" stroke=\"#e2e2e2\" stroke-width=\"1\">\n";
        for (long i = 1; i < timeTicks; ++i) {
            double at = SvgPlotX(frame_, frame_.timeFrom + static_cast<double>(i) * frame_.timeStep);
            line("grid", at, frame_.top, at, bottom(), "");
        }
        for (long i = 1; i < powerTicks; ++i) {
            double at = SvgPlotY(frame_, frame_.powerFrom + static_cast<double>(i) * frame_.powerStep);
            line("grid", frame_.left, at, right(), at, "");
        }
        svg_ += "</g>\n";
        svg_ += "<rect class=\"plot-area\" x=\"" + SvgPlotCoordinate(frame_.left) + "\" y=\"" +
                SvgPlotCoordinate(frame_.top) + "\" width=\"" + SvgPlotCoordinate(frame_.width) + "\" height=\"" +
                SvgPlotCoordinate(frame_.height) + "\" fill=\"none\" stroke=\"#555555\" stroke-width=\"1\"" +
                " data-time-from=\"" + SvgPlotNumber(frame_.timeFrom, 6) + "\" data-time-to=\"" +
                SvgPlotNumber(frame_.timeTo, 6) + "\" data-power-from=\"" + SvgPlotNumber(frame_.powerFrom, 6) +
                "\" data-power-to=\"" + SvgPlotNumber(frame_.powerTo, 6) + "\"/>\n";
        svg_ += "<g class=\"ticks\" font-size=\"12\" fill=\"#333333\">\n";
        for (long i = 0; i <= timeTicks; ++i) {
            double seconds = frame_.timeFrom + static_cast<double>(i) * frame_.timeStep;
            text(SvgPlotX(frame_, seconds), bottom() + 18, SvgPlotNumber(seconds, timeDecimals),
                 "text-anchor=\"middle\"");
        }
        for (long i = 0; i <= powerTicks; ++i) {
            double dbm = frame_.powerFrom + static_cast<double>(i) * frame_.powerStep;
            text(frame_.left - 8, SvgPlotY(frame_, dbm) + 4, SvgPlotNumber(dbm, powerDecimals),
                 "text-anchor=\"end\"");
        }
        svg_ += "</g>\n";
        text(frame_.left + frame_.width / 2, bottom() + 42, "time (s)",
             "class=\"axis\" font-size=\"14\" fill=\"#222222\" text-anchor=\"middle\"");
        double middle = frame_.top + frame_.height / 2;
        text(24, middle, "power (dBm)",
             "class=\"axis\" font-size=\"14\" fill=\"#222222\" text-anchor=\"middle\" transform=\"rotate(-90 24 " +
                 SvgPlotCoordinate(middle) + ")\"");
    }

    /* The mean, the extremes and the plug-in's limits that fall in range,
     * labelled on the right; labels closer than a line apart are spread. */
    void drawLevels()
    {
        std::vector<SvgPlotLevel> levels;
        if (statistics_.valid() > 0) {
            levels.push_back({"maximum", "max " + SvgPlotDbm(statistics_.maximumDbm()), statistics_.maximumDbm(),
                              SvgPlotExtremeColour, "2 3"});
            levels.push_back({"mean", "mean " + SvgPlotDbm(statistics_.meanDbm()), statistics_.meanDbm(),
                              SvgPlotMeanColour, "7 4"});
            levels.push_back({"minimum", "min " + SvgPlotDbm(statistics_.minimumDbm()), statistics_.minimumDbm(),
                              SvgPlotExtremeColour, "2 3"});
        }
        auto limit = [&](const char *kind, const char *name, double dbm) {
            if (dbm >= frame_.powerFrom && dbm <= frame_.powerTo)
                levels.push_back({kind, std::string(name) + " " + SvgPlotShort(dbm), dbm, SvgPlotLimitColour, "9 3 2 3"});
        };
        limit("limit", "plug-in max", run_.powerMaximum);
        limit("limit", "plug-in min", run_.powerMinimum);
        if (levels.empty())
            return;
        std::stable_sort(levels.begin(), levels.end(),
                         [](const SvgPlotLevel &a, const SvgPlotLevel &b) { return a.dbm > b.dbm; });
        const double gap = 15.0;
        double previous = -1e9;
        for (SvgPlotLevel &level : levels) {
            level.labelY = std::max(y(level.dbm) + 4, previous + gap);
            previous = level.labelY;
        }
        double lowest = bottom() + 4;
        for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
            level->labelY = std::min(level->labelY, lowest);
            lowest = level->labelY - gap;
        }
        svg_ += "<g class=\"levels\" stroke-width=\"1.2\" font-size=\"12\">\n";
        for (const SvgPlotLevel &level : levels) {
            double at = y(level.dbm);
            line(level.kind, frame_.left, at, right(), at,
                 std::string("stroke=\"") + level.colour + "\" stroke-dasharray=\"" + level.dashes + "\"");
            text(right() + 8, level.labelY, SvgPlotText(level.label),
                 std::string("fill=\"") + level.colour + "\" stroke=\"none\"");
        }
        svg_ += "</g>\n";
    }

    /* A faint band over each stretch of readings that were no number,
     * from the last good reading before it to the first after it. */
    void drawDropouts(const std::vector<std::size_t> &kept)
    {
        svg_ += std::string("<g class=\"dropouts\" fill=\"") + SvgPlotFailedColour + "\" fill-opacity=\"0.09\">\n";
        bool inDropout = false;
        bool anyGood = false;
        double lastGood = 0.0;
        double from = 0.0;
        double lastFailed = 0.0;
        auto band = [&](double to) {
            double left = std::min(from, to);
            double width = std::max(2.0, std::fabs(to - from));
            left = std::max(frame_.left, std::min(right() - width, left - (width - std::fabs(to - from)) / 2));
            svg_ += "<rect class=\"dropout\" x=\"" + SvgPlotCoordinate(left) + "\" y=\"" +
                    SvgPlotCoordinate(frame_.top) + "\" width=\"" + SvgPlotCoordinate(width) + "\" height=\"" +
                    SvgPlotCoordinate(frame_.height) + "\"/>\n";
        };
        for (std::size_t index : kept) {
            const PlotPoint &point = run_.points[index];
            double at = x(point.seconds);
            if (std::isfinite(point.dbm)) {
                if (inDropout)
                    band(at);
                inDropout = false;
                anyGood = true;
                lastGood = at;
                continue;
            }
            if (!inDropout)
                from = anyGood ? lastGood : at;
            inDropout = true;
            lastFailed = at;
        }
        if (inDropout)
            band(lastFailed);
        svg_ += "</g>\n";
    }

    void drawReadings(const std::vector<std::size_t> &kept)
    {
        const std::vector<PlotPoint> &points = run_.points;
        if (statistics_.valid() == 0) {
            text(frame_.left + frame_.width / 2, frame_.top + frame_.height / 2, "no reading was a number",
                 "class=\"empty\" font-size=\"18\" fill=\"#888888\" text-anchor=\"middle\"");
        }
        drawDropouts(kept);
        // The line, broken at every reading that is no number.
        svg_ += std::string("<g class=\"trace\" fill=\"none\" stroke=\"") + SvgPlotTraceColour +
                "\" stroke-width=\"1.5\" stroke-linejoin=\"round\">\n";
        std::vector<std::size_t> dots;
        std::string stretch;
        std::size_t stretchLength = 0;
        auto endStretch = [&](std::size_t last) {
            if (stretchLength > 1)
                svg_ += "<polyline class=\"trace\" points=\"" + stretch + "\"/>\n";
            else if (stretchLength == 1 && kept.size() > SvgPlotMostDots)
                dots.push_back(last); // alone between failures: a dot, or it would not show
            stretch.clear();
            stretchLength = 0;
        };
        std::size_t previous = 0;
        for (std::size_t index : kept) {
            const PlotPoint &point = points[index];
            if (!std::isfinite(point.dbm)) {
                endStretch(previous);
                continue;
            }
            if (stretchLength > 0)
                stretch += ' ';
            stretch += SvgPlotCoordinate(x(point.seconds)) + "," + SvgPlotCoordinate(y(point.dbm));
            ++stretchLength;
            previous = index;
            if (kept.size() <= SvgPlotMostDots)
                dots.push_back(index);
        }
        endStretch(previous);
        svg_ += "</g>\n";

        svg_ += std::string("<g class=\"readings\" fill=\"") + SvgPlotTraceColour + "\">\n";
        double radius = kept.size() <= 150 ? 2.6 : 1.8;
        for (std::size_t index : dots) {
            svg_ += "<circle class=\"reading\" cx=\"" + SvgPlotCoordinate(x(points[index].seconds)) + "\" cy=\"" +
                    SvgPlotCoordinate(y(points[index].dbm)) + "\" r=\"" + SvgPlotNumber(radius, 1) + "\"/>\n";
        }
        svg_ += "</g>\n";

        svg_ += std::string("<g class=\"outside\" fill=\"") + SvgPlotOutsideColour +
                "\" stroke=\"#7a4300\" stroke-width=\"0.8\">\n";
        for (std::size_t index : kept) {
            if (SvgPlotOutside(run_, points[index].dbm))
                svg_ += "<path class=\"outside\" d=\"M" + SvgPlotCoordinate(x(points[index].seconds)) + "," +
                        SvgPlotCoordinate(y(points[index].dbm)) + "m0,-5l5,5l-5,5l-5,-5z\"/>\n";
        }
        svg_ += "</g>\n";

        // Failed readings as crosses on the time axis.
        svg_ += std::string("<g class=\"failed\" fill=\"none\" stroke=\"") + SvgPlotFailedColour +
                "\" stroke-width=\"2\" stroke-linecap=\"round\">\n";
        for (std::size_t index : kept) {
            if (!std::isfinite(points[index].dbm))
                svg_ += "<path class=\"failed\" d=\"M" + SvgPlotCoordinate(x(points[index].seconds)) + "," +
                        SvgPlotCoordinate(bottom()) + "m-4,-4l8,8m0,-8l-8,8\"/>\n";
        }
        svg_ += "</g>\n";
    }

    /* What each mark means, only for marks the chart has; and when readings
     * were left out, how many were drawn. */
    void drawLegend(std::size_t drawn)
    {
        const double at = 522.0;
        const double fontSize = 12.0;
        double left = frame_.left;
        svg_ += "<g class=\"legend\" font-size=\"12\" fill=\"#333333\">\n";
        auto label = [&](const std::string &words) {
            text(left + 22, at + 4, words, "");
            left += 22 + static_cast<double>(words.size()) * fontSize * SvgPlotCharacterWidth + 18;
        };
        svg_ += "<line x1=\"" + SvgPlotCoordinate(left) + "\" y1=\"" + SvgPlotCoordinate(at) + "\" x2=\"" +
                SvgPlotCoordinate(left + 16) + "\" y2=\"" + SvgPlotCoordinate(at) + "\" stroke=\"" + SvgPlotTraceColour +
                "\" stroke-width=\"1.5\"/>\n";
        svg_ += "<circle cx=\"" + SvgPlotCoordinate(left + 8) + "\" cy=\"" + SvgPlotCoordinate(at) + "\" r=\"2.6\" fill=\"" +
                SvgPlotTraceColour + "\"/>\n";
        label("reading");
        if (statistics_.valid() > 0) {
            svg_ += "<line x1=\"" + SvgPlotCoordinate(left) + "\" y1=\"" + SvgPlotCoordinate(at) + "\" x2=\"" +
                    SvgPlotCoordinate(left + 16) + "\" y2=\"" + SvgPlotCoordinate(at) + "\" stroke=\"" +
                    SvgPlotMeanColour + "\" stroke-width=\"1.2\" stroke-dasharray=\"7 4\"/>\n";
            label("mean, averaged in linear power");
        }
        if (statistics_.failed() + statistics_.outOfRange() > 0) {
            svg_ += "<path d=\"M" + SvgPlotCoordinate(left + 8) + "," + SvgPlotCoordinate(at) +
                    "m-4,-4l8,8m0,-8l-8,8\" fill=\"none\" stroke=\"" + SvgPlotFailedColour +
                    "\" stroke-width=\"2\" stroke-linecap=\"round\"/>\n";
            label("failed or infinite (no number)");
        }
        if (statistics_.outsideLimits() > 0) {
            svg_ += "<path d=\"M" + SvgPlotCoordinate(left + 8) + "," + SvgPlotCoordinate(at) +
                    "m0,-5l5,5l-5,5l-5,-5z\" fill=\"" + SvgPlotOutsideColour +
                    "\" stroke=\"#7a4300\" stroke-width=\"0.8\"/>\n";
            label("outside the plug-in's limits");
        }
        svg_ += "</g>\n";
        if (drawn < run_.points.size()) {
            text(SvgPlotWidth - 24, bottom() + 42,
                 "drawn " + std::to_string(drawn) + " of " + std::to_string(run_.points.size()) +
                     ": per pixel column first, min, max, failed",
                 "class=\"reduced\" fill=\"#777777\" text-anchor=\"end\" font-size=\"11\"");
        }
    }

    const PlotRun &run_;
    PlotFrame frame_;
    ReadingStatistics statistics_;
    std::string svg_;
};

} // namespace

std::string SvgPlotNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return "n/a";
    decimals = std::max(0, std::min(9, decimals));
    if (std::fabs(value) >= 1e15) {
        // Too large for the digits below: a mantissa and a power of ten.
        int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        return SvgPlotNumber(value / std::pow(10.0, exponent), 3) + "e" + std::to_string(exponent);
    }
    double scale = std::pow(10.0, decimals);
    while (decimals > 0 && std::fabs(value) * scale >= 9e18) {
        --decimals;
        scale /= 10.0;
    }
    long long scaled = std::llround(value * scale);
    bool negative = scaled < 0;
    std::string digits = std::to_string(negative ? -scaled : scaled);
    if (decimals > 0) {
        if (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

double SvgPlotX(const PlotFrame &frame, double seconds)
{
    return frame.left + (seconds - frame.timeFrom) / (frame.timeTo - frame.timeFrom) * frame.width;
}

double SvgPlotY(const PlotFrame &frame, double dbm)
{
    return frame.top + (frame.powerTo - dbm) / (frame.powerTo - frame.powerFrom) * frame.height;
}

PlotFrame SvgPlotFrame(const PlotRun &run)
{
    PlotFrame frame;
    frame.left = SvgPlotAreaLeft;
    frame.top = SvgPlotAreaTop;
    frame.width = SvgPlotAreaWidth;
    frame.height = SvgPlotAreaHeight;

    bool anyTime = false;
    bool anyPower = false;
    double earliest = 0.0;
    double latest = 0.0;
    double lowest = 0.0;
    double highest = 0.0;
    for (const PlotPoint &point : run.points) {
        if (!std::isfinite(point.seconds))
            continue;
        double seconds = SvgPlotClamp(point.seconds, SvgPlotLargestTime);
        earliest = anyTime ? std::min(earliest, seconds) : seconds;
        latest = anyTime ? std::max(latest, seconds) : seconds;
        anyTime = true;
        if (!std::isfinite(point.dbm))
            continue;
        double dbm = SvgPlotClamp(point.dbm, SvgPlotLargestPower);
        lowest = anyPower ? std::min(lowest, dbm) : dbm;
        highest = anyPower ? std::max(highest, dbm) : dbm;
        anyPower = true;
    }

    // Time from the start of the run; a single instant still spans a second.
    frame.timeFrom = std::min(0.0, earliest);
    frame.timeTo = latest;
    if (!anyTime || earliest == latest || latest - frame.timeFrom < 1e-3)
        frame.timeTo = std::max(frame.timeFrom + 1.0, latest * 2);
    SvgPlotRound(frame.timeFrom, frame.timeTo, frame.timeStep, 8.0);

    if (!anyPower) {
        // Nothing to fit: the plug-in's range if known, else any.
        bool limits = std::isfinite(run.powerMinimum) && std::isfinite(run.powerMaximum) &&
                      run.powerMinimum < run.powerMaximum;
        lowest = limits ? SvgPlotClamp(run.powerMinimum, SvgPlotLargestPower) : -10.0;
        highest = limits ? SvgPlotClamp(run.powerMaximum, SvgPlotLargestPower) : 10.0;
    } else if (highest - lowest < SvgPlotSmallestPowerSpan) {
        double middle = lowest / 2 + highest / 2;
        lowest = middle - SvgPlotSmallestPowerSpan / 2;
        highest = middle + SvgPlotSmallestPowerSpan / 2;
    } else {
        double margin = (highest - lowest) * 0.08;
        lowest -= margin;
        highest += margin;
    }
    frame.powerFrom = lowest;
    frame.powerTo = highest;
    SvgPlotRound(frame.powerFrom, frame.powerTo, frame.powerStep, 6.0);
    return frame;
}

std::vector<std::size_t> SvgPlotKept(const PlotRun &run, const PlotFrame &frame)
{
    const std::vector<PlotPoint> &points = run.points;
    std::vector<std::size_t> kept;
    if (points.size() <= SvgPlotMostPoints) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (std::isfinite(points[i].seconds))
                kept.push_back(i);
        }
        return kept;
    }
    // Consecutive readings in one pixel column: the first, the lowest, the
    // highest and the first that is no number stand for all of them.
    const std::size_t none = points.size();
    std::size_t first = none;
    std::size_t lowest = none;
    std::size_t highest = none;
    std::size_t failed = none;
    long column = 0;
    auto flush = [&]() {
        std::size_t chosen[] = {first, lowest, highest, failed};
        std::sort(std::begin(chosen), std::end(chosen));
        for (std::size_t i = 0; i < 4; ++i) {
            if (chosen[i] != none && (i == 0 || chosen[i] != chosen[i - 1]))
                kept.push_back(chosen[i]);
        }
        first = lowest = highest = failed = none;
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PlotPoint &point = points[i];
        if (!std::isfinite(point.seconds))
            continue;
        double offset = SvgPlotX(frame, SvgPlotClamp(point.seconds, SvgPlotLargestTime)) - frame.left;
        long at = static_cast<long>(std::floor(std::max(0.0, std::min(frame.width, offset))));
        if (first != none && at != column)
            flush();
        if (first == none) {
            first = i;
            column = at;
        }
        if (!std::isfinite(point.dbm)) {
            if (failed == none)
                failed = i;
            continue;
        }
        if (lowest == none || point.dbm < points[lowest].dbm)
            lowest = i;
        if (highest == none || point.dbm > points[highest].dbm)
            highest = i;
    }
    if (first != none)
        flush();
    return kept;
}

std::string SvgPlotRender(const PlotRun &run)
{
    return SvgPlotDocument(run).render();
}

bool SvgPlotWriteFile(const std::string &path, const std::string &svg, std::string &error)
{
    // A chart there before stays until the new one is complete.
    return OutputReplaceFile(path, svg, error);
}
