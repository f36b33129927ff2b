/*
 * Checks the SVG chart renderer from the outside: each test builds a PlotData reading by reading
 * (or loads one with RunFileLoadText), renders it with SvgPlotRender and reads the text back. A
 * small hand-written XML checker first confirms each chart is well-formed, then Elements pulls out
 * the attributes of elements picked by tag and class. Positions are checked against the plot-area
 * rect's declared data-time and data-power ranges through DeclaredFrame, so the renderer's
 * SvgPlotX and SvgPlotY helpers are tested against the chart rather than used to judge it. Other
 * tests call SvgPlotFrame, SvgPlotDrawn and SvgPlotNumber directly for range rounding, point
 * reduction and number text.
 */
#include "plot/RunFile.h"
#include "plot/SvgPlot.h"

#include "NonFinite.h"
#include "TextPattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace {

/* ---- A small XML checker ----------------------------------------------------
 * Enough of XML 1.0 for what a browser's strict parser refuses: one root,
 * balanced tags, quoted attributes without '<' or duplicates, and only the
 * predefined and numeric entities. */
bool XmlEntityAt(const std::string &text, std::size_t at, std::size_t &length)
{
    // The pattern runs on a 12-character window starting at the '&', so a numeric reference longer
    // than that, such as "&#1234567890;" at 13 characters, does not match and is reported as a
    // bare '&'. Named entities other than the five listed, like "&nbsp;", are refused.
    std::vector<std::string> entity =
        PatternGroups(text.substr(at, 12), "^&(amp|lt|gt|quot|apos|#[0-9]+|#x[0-9a-fA-F]+);");
    if (entity.empty())
        return false;
    length = entity[0].size();
    return true;
}

bool XmlCharacterData(const std::string &text, std::string &error)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // length is filled by XmlEntityAt but not used to skip ahead; the entity's remaining
        // characters ('#', letters, digits, ';') pass the checks below one by one, so checking
        // every position still works.
        std::size_t length = 0;
        if (text[i] == '&' && !XmlEntityAt(text, i, length)) {
            error = "bare '&' in " + text.substr(i, 20);
            return false;
        }
        if (text[i] == '<') {
            error = "'<' in " + text.substr(i, 20);
            return false;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Below 0x20 only tab, line feed and carriage return are allowed; the "\x01" in the
        // refused samples fails here.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            error = "control character " + std::to_string(c);
            return false;
        }
    }
    return true;
}

bool XmlName(char c)
{
    // The cast keeps bytes above 0x7f from reaching isalnum as negative values; whether such bytes
    // count as letters then depends on the current locale.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':' || c == '.';
}

bool XmlWellFormed(const std::string &xml, std::string &error)
{
    // Walks the text from one '<' to the next, keeping a stack of open element names and a count
    // of elements opened at top level; the text before each tag is checked as character data
    // before the tag itself.
    std::size_t at = 0;
    // A leading XML declaration is skipped whole, up to its "?>", and is not checked.
    if (xml.compare(0, 5, "<?xml") == 0)
        at = xml.find("?>") + 2;
    std::vector<std::string> open;
    int roots = 0;
    while (at < xml.size()) {
        std::size_t tag = xml.find('<', at);
        std::string text = xml.substr(at, tag == std::string::npos ? std::string::npos : tag - at);
        if (!XmlCharacterData(text, error))
            return false;
        // Non-blank text while nothing is open lies before the root or after it has closed, as in
        // "text<svg/>".
        if (open.empty() && text.find_first_not_of(" \t\r\n") != std::string::npos) {
            error = "text outside the root: " + text.substr(0, 20);
            return false;
        }
        if (tag == std::string::npos)
            break;
        // Comments are skipped up to their "-->" without their contents being checked.
        if (xml.compare(tag, 4, "<!--") == 0) {
            std::size_t end = xml.find("-->", tag + 4);
            if (end == std::string::npos)
                return (error = "unterminated comment", false);
            at = end + 3;
            continue;
        }
        bool closing = xml.compare(tag, 2, "</") == 0;
        std::size_t i = tag + (closing ? 2 : 1);
        std::size_t nameStart = i;
        while (i < xml.size() && XmlName(xml[i]))
            ++i;
        std::string name = xml.substr(nameStart, i - nameStart);
        if (name.empty())
            return (error = "a tag without a name at " + std::to_string(tag), false);
        if (closing) {
            // The end tag must name the innermost open element: "<svg><g></h></svg>" fails here
            // with "</h> closes <g>", and "<svg><g></svg>" with "</svg> closes <g>".
            if (open.empty() || open.back() != name)
                return (error = "</" + name + "> closes " + (open.empty() ? "nothing" : "<" + open.back() + ">"), false);
            open.pop_back();
            // Nothing, not even a space, may come between an end tag's name and its '>'.
            if (i >= xml.size() || xml[i] != '>')
                return (error = "bad end tag </" + name, false);
            at = i + 1;
            continue;
        }
        std::set<std::string> attributes;
        for (;;) {
            std::size_t space = i;
            while (i < xml.size() && std::isspace(static_cast<unsigned char>(xml[i])) != 0)
                ++i;
            if (i >= xml.size())
                return (error = "unterminated <" + name, false);
            if (xml[i] == '>' || xml.compare(i, 2, "/>") == 0)
                break;
            // i still equal to where the skipping began means no whitespace came before this
            // attribute, e.g. "<svg a=\"1\"b=\"2\">".
            if (i == space)
                return (error = "no space before an attribute of <" + name, false);
            std::size_t attributeStart = i;
            while (i < xml.size() && XmlName(xml[i]))
                ++i;
            std::string attribute = xml.substr(attributeStart, i - attributeStart);
            // An attribute must be a name, then '=' and an opening quote with no spaces around the
            // '='; "<svg a=1/>" fails here because '1' follows the '='.
            if (attribute.empty() || i + 1 >= xml.size() || xml[i] != '=' || (xml[i + 1] != '"' && xml[i + 1] != '\''))
                return (error = "an unquoted or broken attribute in <" + name + " at " + std::to_string(i), false);
            // The set holds this tag's attribute names so far; "<svg a=\"1\" a=\"2\"/>" fails on
            // the second a.
            if (!attributes.insert(attribute).second)
                return (error = "attribute twice: " + attribute, false);
            char quote = xml[i + 1];
            // The value ends at the next matching quote, so a double-quoted value may hold single
            // quotes and the reverse.
            std::size_t end = xml.find(quote, i + 2);
            if (end == std::string::npos)
                return (error = "unterminated attribute " + attribute, false);
            // The value is checked like text, which refuses '<' and a bare '&' inside it, as "<svg
            // a=\"<\"/>" shows.
            if (!XmlCharacterData(xml.substr(i + 2, end - i - 2), error))
                return false;
            i = end + 1;
        }
        // After the loop i is at '>' or at the '/' of "/>"; a self-closing element is counted but
        // never pushed, so it needs no end tag.
        bool empty = xml[i] == '/';
        // Only an element opened while the stack is empty counts as a root; "<svg/><svg/>" fails
        // on the second.
        if (open.empty() && ++roots > 1)
            return (error = "a second root <" + name + ">", false);
        if (!empty)
            open.push_back(name);
        at = i + (empty ? 2 : 1);
    }
    if (!open.empty())
        return (error = "<" + open.back() + "> is never closed", false);
    // Empty input, or input holding only a declaration, comments and blanks, has no root and is
    // refused here.
    if (roots != 1)
        return (error = "no root element", false);
    return true;
}

TEST(SvgPlotTest, TheXmlCheckerRefusesWhatBrowsersRefuse)
{
    // Each refused sample breaks one rule of the checker: unclosed or mismatched tags, an unquoted
    // or repeated attribute, an unknown entity, a bare '&', '<' in a value, two roots, a control
    // character and text before the root.
    const char *const bad[] = {
        "<svg><g></svg>",        "<svg a=1/>",          "<svg a=\"1\" a=\"2\"/>", "<svg>&nbsp;</svg>",
        "<svg>a & b</svg>",      "<svg a=\"<\"/>",      "<svg/><svg/>",           "<svg>\x01</svg>",
        "<svg><g></h></svg>",    "text<svg/>",
    };
    for (const char *xml : bad) {
        std::string error;
        EXPECT_FALSE(XmlWellFormed(xml, error)) << xml;
    }
    std::string error;
    // The accepted sample exercises the declaration, a single-quoted attribute holding all three
    // entity forms, a comment, a self-closing child and an escaped '<' in text.
    EXPECT_TRUE(XmlWellFormed("<?xml version=\"1.0\"?>\n<svg a='x &amp; &#38; &#x26;'><!-- c --><g/>t&lt;</svg>\n",
                              error))
        << error;
}

/* ---- Reading the chart back -------------------------------------------------- */

using Attributes = std::map<std::string, std::string>;

/* The attributes of every <tag class="kind" ...> element, in order. Read
 * by hand: std::regex recurses per character and overflows Windows' stack
 * on a long polyline. */
std::vector<Attributes> Elements(const std::string &svg, const std::string &tag, const std::string &kind)
{
    // Only elements whose first attribute is exactly this class are found. Each "=\"" before the
    // tag's first '>' starts an attribute; its name runs back to the nearest space and its value
    // on to the next '"'. For <circle class="reading" cx="12.5" cy="3"/> this gives class, cx and
    // cy. Single-quoted values are not read.
    std::vector<Attributes> found;
    std::string start = "<" + tag + " class=\"" + kind + "\"";
    // Searching again from at + 1 moves on to the next element rather than finding the same one.
    for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
        std::size_t end = svg.find('>', at);
        Attributes attributes;
        for (std::size_t equals = svg.find("=\"", at); equals < end; equals = svg.find("=\"", equals + 1)) {
            std::size_t name = svg.rfind(' ', equals) + 1;
            std::size_t close = svg.find('"', equals + 2);
            attributes[svg.substr(name, equals - name)] = svg.substr(equals + 2, close - equals - 2);
            // Jumping to the closing quote keeps an '=' inside a value from starting another
            // attribute.
            equals = close;
        }
        found.push_back(attributes);
    }
    return found;
}

double Number(const Attributes &attributes, const std::string &name)
{
    auto it = attributes.find(name);
    // An absent attribute gives NotANumber, so a later comparison fails instead of passing on a
    // zero.
    return it == attributes.end() ? NotANumber : std::strtod(it->second.c_str(), nullptr);
}

struct Xy {
    double x;
    double y;
};

/* "x,y x,y" (a polyline), or "Mx,y..." (a path: its first pair is where
 * it starts). */
std::vector<Xy> Coordinates(const std::string &text)
{
    std::vector<Xy> points;
    const char *at = text.c_str();
    while (*at != '\0') {
        // Anything that cannot start a number is skipped, such as the letters of path commands and
        // the spaces between pairs; a '+' sign is skipped too.
        while (*at != '\0' && *at != '-' && *at != '.' && std::isdigit(static_cast<unsigned char>(*at)) == 0)
            ++at;
        char *end = nullptr;
        double x = std::strtod(at, &end);
        // Reading stops at the first number not followed directly by ','. For "M10,20v-4" the pair
        // (10,20) is kept, then -4 has no comma and ends the list, so a path yields its start;
        // "1.5,2 3,4" yields two pairs.
        if (end == at || *end != ',')
            break;
        double y = std::strtod(end + 1, &end);
        points.push_back({x, y});
        at = end;
    }
    return points;
}

/* The plot area as the chart declares it: where it is and what it shows.
 * Positions are worked out from this, not from the renderer's helpers. */
struct DeclaredFrame {
    double left, top, width, height, timeFrom, timeTo, powerFrom, powerTo;

    // Times map linearly from timeFrom..timeTo onto left..left+width.
    double x(double seconds) const { return left + (seconds - timeFrom) / (timeTo - timeFrom) * width; }
    // SVG y grows downward, so powerTo sits at top and powerFrom at the bottom edge. With top 40,
    // height 400 and powers -30 to -10, -20 dBm lands at 40 + 10/20 × 400 = 240.
    double y(double dbm) const { return top + (powerTo - dbm) / (powerTo - powerFrom) * height; }
    double bottom() const { return top + height; }
};

DeclaredFrame Declared(const std::string &svg)
{
    std::vector<Attributes> area = Elements(svg, "rect", "plot-area");
    EXPECT_EQ(area.size(), 1u);
    // The failed EXPECT above is already recorded; a frame of unit ranges lets callers carry on
    // without dividing by zero in x() or y().
    if (area.empty())
        return DeclaredFrame{0, 0, 1, 1, 0, 1, 0, 1};
    const Attributes &a = area[0];
    // Aggregate order follows the struct's field order: position and size first, then the time and
    // power ranges.
    return DeclaredFrame{Number(a, "x"),
                         Number(a, "y"),
                         Number(a, "width"),
                         Number(a, "height"),
                         Number(a, "data-time-from"),
                         Number(a, "data-time-to"),
                         Number(a, "data-power-from"),
                         Number(a, "data-power-to")};
}

/* A run as these tests write it: every reading, fed to the chart's one
 * model as a run does. */
struct TestPoint {
    double seconds;
    double dbm;
};

struct TestRun {
    std::string instrument;
    std::string date;
    // NaN stands for a limit the run does not know; the limit tests below expect no outside marks
    // against such a limit.
    double powerMinimum = std::numeric_limits<double>::quiet_NaN();
    double powerMaximum = std::numeric_limits<double>::quiet_NaN();
    std::vector<TestPoint> points;
};

std::unique_ptr<PlotData> DataOf(const TestRun &run)
{
    // Each call builds a fresh PlotData, so DataOf, FrameOf, Kept and Rendered each see the run
    // from its first reading.
    auto data = std::make_unique<PlotData>();
    data->instrument = run.instrument;
    data->date = run.date;
    data->powerMinimum = run.powerMinimum;
    data->powerMaximum = run.powerMaximum;
    // Readings go in through add in the order listed, as a live run would feed them.
    for (const TestPoint &point : run.points)
        data->add(point.seconds, point.dbm);
    return data;
}

PlotFrame FrameOf(const TestRun &run)
{
    return SvgPlotFrame(*DataOf(run));
}

/* The indexes of the readings the chart draws, in order. */
std::vector<std::size_t> Kept(const TestRun &run, const PlotFrame &frame)
{
    std::vector<std::size_t> kept;
    // point.index is the reading's position in the order it was added, so the list compares
    // directly with indexes into run.points.
    for (const PlotDataPoint &point : SvgPlotDrawn(*DataOf(run), frame).points)
        kept.push_back(static_cast<std::size_t>(point.index));
    return kept;
}

std::string Rendered(const TestRun &run)
{
    std::string svg = SvgPlotRender(*DataOf(run));
    std::string error;
    // Every chart made through Rendered is also checked as XML, so each test that uses it checks
    // well-formedness as well.
    EXPECT_TRUE(XmlWellFormed(svg, error)) << error;
    return svg;
}

bool Contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

/* Two decimals are written: half a hundredth off at most, and a little
 * for the declared ranges' rounding. */
const double Tolerance = 0.011;

TestRun RunOf(const std::vector<double> &dbm, double interval = 0.1)
{
    TestRun run;
    run.instrument = "Rohde&Schwarz NRPZ";
    run.date = "2026-12-11";
    for (std::size_t i = 0; i < dbm.size(); ++i)
        run.points.push_back({0.05 + interval * static_cast<double>(i), dbm[i]});
    return run;
}

/* ---- The chart --------------------------------------------------------------- */

TEST(SvgPlotTest, HeadingNamesTheRunAndGivesItsFigures)
{
    // NaN counts as failed and -Infinity as infinite, leaving 0 and 10 dBm. The standard deviation
    // is the sample one on the dBm values: deviations of 5 each, 50 over one degree of freedom,
    // root 7.071. The 1 mW and 10 mW average to 5.5 mW, and 10·log10(5.5) is 7.404 dBm.
    std::string svg = Rendered(RunOf({0.0, NotANumber, 10.0, -Infinity}));
    EXPECT_TRUE(Contains(svg, "viewBox=\"0 0 960 540\"")) << svg;
    // The '&' in the instrument is escaped, and an em dash joins instrument and date.
    EXPECT_TRUE(Contains(svg, ">Rohde&amp;Schwarz NRPZ \xe2\x80\x94 2026-12-11</text>")) << svg;
    // The mean of 1 mW and 10 mW, in dBm; not the mean of the dBm values.
    for (const char *part : {"4 readings", "1 failed", "1 infinite", "mean 7.404 dBm", "min 0.000 dBm",
                             "max 10.000 dBm", "std dev 7.071 dB", ">time (s)<", ">power (dBm)<", ">mean 7.404<"})
        EXPECT_TRUE(Contains(svg, part)) << part;
}

TEST(SvgPlotTest, DrawnPointsLineAndMarksMatchTheRun)
{
    // Two stretches of line, a lone reading between failures, a failure
    // first and last.
    TestRun run = RunOf({NotANumber, -20.0, -19.5, -21.25, NotANumber, -18.0, Infinity, -20.5, -20.0, NotANumber});
    std::string svg = Rendered(run);
    DeclaredFrame frame = Declared(svg);

    std::vector<std::vector<Xy>> stretches;
    for (const Attributes &polyline : Elements(svg, "polyline", "trace"))
        stretches.push_back(Coordinates(polyline.at("points")));
    // A line needs finite readings next to each other: 1 to 3 lie between the failures at 0 and 4,
    // and 7 and 8 between +Infinity at 6 and the failure at 9, while 5 stands alone and draws no
    // line. Infinity breaks a line as NaN does.
    std::vector<std::vector<std::size_t>> expected = {{1, 2, 3}, {7, 8}};
    ASSERT_EQ(stretches.size(), expected.size()) << svg;
    for (std::size_t s = 0; s < expected.size(); ++s) {
        ASSERT_EQ(stretches[s].size(), expected[s].size()) << "stretch " << s;
        for (std::size_t i = 0; i < expected[s].size(); ++i) {
            const TestPoint &point = run.points[expected[s][i]];
            EXPECT_NEAR(stretches[s][i].x, frame.x(point.seconds), Tolerance) << "reading " << expected[s][i];
            EXPECT_NEAR(stretches[s][i].y, frame.y(point.dbm), Tolerance) << "reading " << expected[s][i];
        }
    }

    std::vector<Attributes> dots = Elements(svg, "circle", "reading");
    // Every finite reading gets a dot, the lone reading 5 included; the infinite one does not.
    std::vector<std::size_t> finite = {1, 2, 3, 5, 7, 8};
    ASSERT_EQ(dots.size(), finite.size());
    for (std::size_t i = 0; i < finite.size(); ++i) {
        EXPECT_NEAR(Number(dots[i], "cx"), frame.x(run.points[finite[i]].seconds), Tolerance);
        EXPECT_NEAR(Number(dots[i], "cy"), frame.y(run.points[finite[i]].dbm), Tolerance);
    }

    std::vector<Attributes> failed = Elements(svg, "path", "failed");
    // NaN and +Infinity are both marked as failed, at their time on the bottom edge of the plot
    // area.
    std::vector<std::size_t> notNumbers = {0, 4, 6, 9};
    ASSERT_EQ(failed.size(), notNumbers.size());
    for (std::size_t i = 0; i < notNumbers.size(); ++i) {
        Xy at = Coordinates(failed[i].at("d")).at(0);
        EXPECT_NEAR(at.x, frame.x(run.points[notNumbers[i]].seconds), Tolerance);
        EXPECT_NEAR(at.y, frame.bottom(), Tolerance) << "on the time axis";
    }
    // Readings 4 and 6 are kept apart by reading 5, so the four non-finite readings form four
    // separate stretches.
    EXPECT_EQ(Elements(svg, "rect", "dropout").size(), 4u) << "a band over each stretch of failures";

    // The mean of the finite readings, in linear power, and the extremes.
    struct Level {
        const char *kind;
        double dbm;
    };
    // In milliwatts the six finite readings sum to about 0.06348; a sixth of that, 0.010580 mW, is
    // -19.755 dBm, higher than the plain dBm mean of -19.875.
    for (Level level : {Level{"mean", -19.7551}, Level{"minimum", -21.25}, Level{"maximum", -18.0}}) {
        std::vector<Attributes> line = Elements(svg, "line", level.kind);
        ASSERT_EQ(line.size(), 1u) << level.kind;
        EXPECT_NEAR(Number(line[0], "y1"), frame.y(level.dbm), 0.02) << level.kind;
    }
}

TEST(SvgPlotTest, TheHelpersMapAsTheChartDeclares)
{
    TestRun run = RunOf({-20.0, -19.0, -22.5});
    std::string svg = Rendered(run);
    DeclaredFrame declared = Declared(svg);
    PlotFrame frame = FrameOf(run);
    for (const TestPoint &point : run.points) {
        // The renderer's helpers must place each reading where the declared plot-area ranges put
        // it, within the rounding of the written numbers.
        EXPECT_NEAR(SvgPlotX(frame, point.seconds), declared.x(point.seconds), Tolerance);
        EXPECT_NEAR(SvgPlotY(frame, point.dbm), declared.y(point.dbm), Tolerance);
    }
}

/* Ranges are whole multiples of a step of 1, 2 or 5 times a power of ten. */
bool RoundRange(double from, double to, double step)
{
    // The mantissa is the step over the power of ten at or below it: 0.2 gives log10 -0.699, floor
    // -1, mantissa 2; 50 gives 5. The 1e-9 keeps an exact power such as 1000, whose log10 may come
    // out just under 3, from landing a decade low with mantissa 10.
    double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    bool niceStep = std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 || std::fabs(mantissa - 5) < 1e-6;
    // whole allows a relative slip of 1e-6 for floating-point range ends; to > from refuses a
    // range of zero width.
    auto whole = [&](double value) { return std::fabs(value / step - std::round(value / step)) < 1e-6; };
    return niceStep && whole(from) && whole(to) && to > from;
}

struct ShapeCase {
    const char *name;
    TestRun run;
    const char *says; /* a part of the chart */
    double lowest;    /* the power range must hold these... */
    double highest;
    double widest;    /* ...and span no more than this */
};

/* Dots inside the plot area, clear of its edges. */
void ExpectDotsWithin(const std::string &svg)
{
    // Dots must lie more than a pixel inside the top and bottom edges, so a reading at a range end
    // is not drawn on the frame; across, they may touch the left and right edges within Tolerance.
    DeclaredFrame frame = Declared(svg);
    for (const Attributes &dot : Elements(svg, "circle", "reading")) {
        EXPECT_GT(Number(dot, "cy"), frame.top + 1);
        EXPECT_LT(Number(dot, "cy"), frame.bottom() - 1);
        EXPECT_GE(Number(dot, "cx"), frame.left - Tolerance);
        EXPECT_LE(Number(dot, "cx"), frame.left + frame.width + Tolerance);
    }
}

TEST(SvgPlotTest, EveryShapeOfRunGivesAValidChartWithASensibleRange)
{
    TestRun flat = RunOf(std::vector<double>(20, -20.0));
    TestRun single = RunOf({-20.04});
    TestRun noNumber = RunOf({NotANumber, -Infinity, Infinity});
    TestRun noNumberWithLimits = noNumber;
    noNumberWithLimits.powerMinimum = -100.0;
    noNumberWithLimits.powerMaximum = 100.0;
    TestRun empty = RunOf({});
    // With an interval of 0 both readings share one time, so the time range must still be widened
    // to a round range of nonzero width.
    TestRun sameInstant = RunOf({-20.0, -30.0}, 0.0);
    TestRun wide = RunOf({-99.5, 20.0});
    // For these ±1e300 readings lowest is NaN, so only roundness and dot placement are checked,
    // whatever range the renderer picks.
    TestRun absurd = RunOf({-1e300, 1e300, 5.0});
    const ShapeCase cases[] = {
        {"flat", flat, "std dev 0.000 dB", -20.0, -20.0, 1.0},
        {"single", single, "std dev n/a", -20.04, -20.04, 1.0},
        {"no number", noNumber, "no reading was a number", NotANumber, NotANumber, Infinity},
        {"no number, limits known", noNumberWithLimits, "no reading was a number", -100.0, 100.0, 300.0},
        {"empty", empty, "0 readings", NotANumber, NotANumber, Infinity},
        {"same instant", sameInstant, "2 readings", -30.0, -20.0, 20.0},
        {"wide", wide, "min -99.500 dBm", -99.5, 20.0, 200.0},
        {"absurd", absurd, "3 readings", NotANumber, NotANumber, Infinity},
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string svg = Rendered(c.run);
        EXPECT_TRUE(Contains(svg, c.says)) << svg;
        PlotFrame frame = FrameOf(c.run);
        // Each case, the empty and single-time runs included, must yield round, nonzero ranges on
        // both axes.
        EXPECT_TRUE(RoundRange(frame.powerFrom, frame.powerTo, frame.powerStep))
            << frame.powerFrom << " to " << frame.powerTo << " by " << frame.powerStep;
        EXPECT_TRUE(RoundRange(frame.timeFrom, frame.timeTo, frame.timeStep))
            << frame.timeFrom << " to " << frame.timeTo << " by " << frame.timeStep;
        EXPECT_LE(frame.powerTo - frame.powerFrom, c.widest);
        // A NaN lowest marks the cases with no readings to contain, which skip the containment
        // check.
        if (!std::isnan(c.lowest)) {
            EXPECT_LE(frame.powerFrom, c.lowest);
            EXPECT_GE(frame.powerTo, c.highest);
        }
        ExpectDotsWithin(svg);
    }
}

struct LimitCase {
    const char *name;
    double minimum;
    double maximum;
    std::vector<std::size_t> outside; /* of -35, -20, -5, NaN */
};

TEST(SvgPlotTest, ReadingsBeyondThePlugInsLimitsAreMarkedWhenTheLimitsAreKnown)
{
    // The readings are -35, -20, -5 and NaN: against -30..-10 both -35 and -5 are outside; a NaN
    // maximum sets no upper bound, so only -35 is; the failed reading is never marked; -100..100
    // holds all.
    const LimitCase cases[] = {
        {"both known", -30.0, -10.0, {0, 2}},
        {"minimum only", -30.0, NotANumber, {0}},
        {"unknown", NotANumber, NotANumber, {}},
        {"wide", -100.0, 100.0, {}},
    };
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.name);
        TestRun run = RunOf({-35.0, -20.0, -5.0, NotANumber});
        run.powerMinimum = c.minimum;
        run.powerMaximum = c.maximum;
        std::string svg = Rendered(run);
        DeclaredFrame frame = Declared(svg);
        std::vector<Attributes> marks = Elements(svg, "path", "outside");
        ASSERT_EQ(marks.size(), c.outside.size());
        for (std::size_t i = 0; i < marks.size(); ++i) {
            Xy at = Coordinates(marks[i].at("d")).at(0);
            // Each mark starts at its reading's own point, in the order of the readings.
            EXPECT_NEAR(at.x, frame.x(run.points[c.outside[i]].seconds), Tolerance);
            EXPECT_NEAR(at.y, frame.y(run.points[c.outside[i]].dbm), Tolerance);
        }
        // The caption note appears exactly when at least one mark is drawn.
        EXPECT_EQ(Contains(svg, "beyond the plug-in's range"), !c.outside.empty());
    }
}

TEST(SvgPlotTest, AHugeRunIsReducedButKeepsItsExtremesAndDropouts)
{
    // 100,000 readings of slight noise with one spike, one dip and one
    // failure, each alone in its pixel column.
    TestRun run;
    const std::size_t count = 100000;
    const std::size_t spike = 31260;
    const std::size_t dip = 65470;
    const std::size_t failure = 87690;
    for (std::size_t i = 0; i < count; ++i) {
        // The noise offset is 0.01 × ((i × 7919) mod 13) / 13, below 0.01 dB: for i = 1 it is 2/13
        // × 0.01, about 0.0015, giving -19.9985 dBm.
        double dbm = -20.0 + 0.01 * static_cast<double>((i * 7919) % 13) / 13.0;
        // Readings 0.05 s apart spread the hundred thousand over about 5000 s.
        run.points.push_back({0.05 * static_cast<double>(i), i == spike ? -5.0 : i == dip ? -41.0 : dbm});
    }
    run.points[failure].dbm = NotANumber;
    std::string svg = Rendered(run);
    EXPECT_LT(svg.size(), 200000u) << "the chart stays small";
    EXPECT_TRUE(Contains(svg, "100000 readings"));
    EXPECT_TRUE(Contains(svg, "in 746 pixel columns")) << "the chart says how it drew them";

    PlotFrame frame = FrameOf(run);
    // This guards the test itself: each special reading must share its column with the reading
    // before it, so it survives only if the reduction keeps extremes and failures, not merely the
    // first reading of a column.
    for (std::size_t index : {spike, dip, failure}) {
        auto column = [&](std::size_t i) { return std::floor(SvgPlotX(frame, run.points[i].seconds) - frame.left); };
        ASSERT_EQ(column(index - 1), column(index)) << "reading " << index << " must not be first in its column";
    }
    std::vector<std::size_t> kept = Kept(run, frame);
    // At most four kept readings per pixel column, allowing one column more for the right edge.
    EXPECT_LE(kept.size(), 4 * static_cast<std::size_t>(frame.width + 1));
    for (std::size_t index : {std::size_t{0}, spike, dip, failure})
        EXPECT_TRUE(std::find(kept.begin(), kept.end(), index) != kept.end()) << "reading " << index;

    // The spike and the dip are the edges of the min-max band in their
    // pixel column; the mean line stays near -20 dBm through them.
    DeclaredFrame declared = Declared(svg);
    std::vector<Xy> band;
    for (const Attributes &polygon : Elements(svg, "polygon", "band")) {
        std::vector<Xy> points = Coordinates(polygon.at("points"));
        band.insert(band.end(), points.begin(), points.end());
    }
    // A band vertex counts as the reading when it lies within one pixel column across and within
    // Tolerance in height.
    auto drawnAt = [&](std::size_t index) {
        return std::any_of(band.begin(), band.end(), [&](const Xy &p) {
            return std::fabs(p.x - declared.x(run.points[index].seconds)) < 1.0 &&
                   std::fabs(p.y - declared.y(run.points[index].dbm)) < Tolerance;
        });
    };
    EXPECT_TRUE(drawnAt(spike));
    EXPECT_TRUE(drawnAt(dip));
    std::vector<Attributes> means = Elements(svg, "polyline", "trace");
    ASSERT_EQ(means.size(), 1u) << "one failure among a column's readings leaves the mean line whole";
    // Larger y means lower power, so every vertex of the mean line must sit below the -19 dBm
    // level: the spike's -5 dBm does not drag its column's mean up that far.
    for (const Xy &p : Coordinates(means[0].at("points")))
        EXPECT_GT(p.y, declared.y(-19.0));
    std::vector<Attributes> failed = Elements(svg, "path", "failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NEAR(Coordinates(failed[0].at("d")).at(0).x, declared.x(run.points[failure].seconds), Tolerance);
}

TEST(SvgPlotTest, RunsUpToTheLimitAreDrawnWhole)
{
    // SvgPlotMostPoints readings 1 ms apart are all kept; one reading more makes the reduction
    // take over.
    TestRun run = RunOf(std::vector<double>(SvgPlotMostPoints, -20.0), 0.001);
    EXPECT_EQ(Kept(run, FrameOf(run)).size(), SvgPlotMostPoints);
    run.points.push_back({run.points.back().seconds + 0.001, -20.0});
    EXPECT_LT(Kept(run, FrameOf(run)).size(), run.points.size());
}

TEST(SvgPlotTest, TextFromTheRunIsEscapedAndMadeValid)
{
    TestRun run = RunOf({-20.0});
    // Markup, quotes, a control character, a line break, a byte that is no
    // UTF-8 and an encoded surrogate half.
    run.instrument = "<b>R&S</b> \"NRP\" 'Z11'\x01\nline\xff\xed\xa0\x80 \xc3\xa9";
    run.date = "2026-12-11]]>";
    // In the expected text the control character and the byte 0xff each become U+FFFD, the line
    // break a space, and the three bytes of the encoded surrogate three U+FFFD; the two-byte é
    // passes through, and the date's '>' is escaped so "]]>" cannot appear.
    std::string svg = Rendered(run);
    EXPECT_TRUE(Contains(svg, "&lt;b&gt;R&amp;S&lt;/b&gt; &quot;NRP&quot; &apos;Z11&apos;\xef\xbf\xbd line\xef\xbf\xbd"
                              "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd \xc3\xa9 \xe2\x80\x94 2026-12-11]]&gt;"))
        << svg;
}

struct NumberCase {
    double value;
    int decimals;
    const char *text;
};

/* The same digits from every C runtime; printf's "nan", "-1.#INF" or
 * "1e+015" never reach a chart. */
TEST(SvgPlotTest, NumbersAreWrittenTheSameEverywhere)
{
    // -0.0004 to three decimals is written without a minus sign; halves round away from zero
    // (1234.5 to 1235, -1234.5 to -1235); non-finite values read "n/a"; 5e15 takes an exponent
    // with no '+' or leading zeros.
    const NumberCase cases[] = {
        {-20.0031754, 3, "-20.003"}, {0.05, 2, "0.05"},         {-0.0004, 3, "0.000"}, {1234.5, 0, "1235"},
        {-1234.5, 0, "-1235"},      {NotANumber, 3, "n/a"},     {-Infinity, 2, "n/a"}, {5e15, 3, "5.000e15"},
        {7.0, 1, "7.0"},            {0.000123, 6, "0.000123"},
    };
    for (const NumberCase &c : cases)
        EXPECT_EQ(SvgPlotNumber(c.value, c.decimals), c.text) << c.value;
}

/* ---- Long runs ----------------------------------------------------------------- */

/* A day at one reading per 0.2 s: 0.5% of the readings failed, scattered,
 * and no readings for ten minutes from 18 h (the sensor lost). */
struct DayRun {
    // 432000 readings at 0.2 s cover 86400 s; the outage runs from 64800 s to 65400 s.
    static constexpr double Pace = 0.2;
    static constexpr double OutageFrom = 18 * 3600.0;
    static constexpr double OutageTo = 18 * 3600.0 + 600.0;
    std::unique_ptr<PlotData> data = std::make_unique<PlotData>();
    double lastBefore = 0.0; /* the readings around the outage */
    double firstAfter = 0.0;

    DayRun()
    {
        // firstAfter is a three-state marker: 0 before the outage, -1 while inside it, then the
        // time of the first reading after it. sensorLost is therefore called once, at the first
        // skipped reading.
        for (long i = 1; i <= 432000; ++i) {
            double seconds = static_cast<double>(i) * Pace;
            if (seconds >= OutageFrom && seconds < OutageTo) {
                if (firstAfter == 0.0)
                    data->sensorLost();
                firstAfter = -1.0;
                continue;
            }
            if (firstAfter == -1.0)
                firstAfter = seconds;
            // lastBefore ends as the last reading before the outage, 64799.8 s.
            if (seconds < OutageFrom)
                lastBefore = seconds;
            // The test below requires more than 2000 readings to meet this modulo test; 432000 /
            // 200 is 2160.
            bool failed = (static_cast<unsigned long long>(i) * 2654435761ull) % 200 == 0;
            // Good readings run from -20.00 to -19.94 dBm as i mod 7 goes from 0 to 6.
            data->add(seconds, failed ? NotANumber : -20.0 + 0.01 * static_cast<double>(i % 7), NotANumber);
        }
    }
};

TEST(SvgPlotTest, ADaysRunShowsItsOutageAsTheOneClearBandAndScatteredFailuresThin)
{
    DayRun day;
    ASSERT_GT(day.data->statistics().failed(), 2000) << "failures in nearly every column";
    std::string svg = SvgPlotRender(*day.data);
    std::string error;
    ASSERT_TRUE(XmlWellFormed(svg, error)) << error;
    DeclaredFrame frame = Declared(svg);

    std::vector<Attributes> outages = Elements(svg, "rect", "outage");
    ASSERT_EQ(outages.size(), 1u) << "one band, over the outage's real time";
    double from = Number(outages[0], "x");
    double width = Number(outages[0], "width");
    // The band must start at the last reading before the outage and end at the first after it,
    // each within half a pixel.
    EXPECT_NEAR(from, frame.x(day.lastBefore), 0.5);
    EXPECT_NEAR(from + width, frame.x(day.firstAfter), 0.5);
    // Unlike the short run earlier, where each stretch of failures got a dropout band, failures
    // scattered across a day draw none.
    EXPECT_TRUE(Elements(svg, "rect", "dropout").empty()) << "scattered failures draw no bands";

    // One mark per pixel column at most, each as high as its share.
    std::vector<Attributes> failed = Elements(svg, "path", "failed");
    // Failures reach more than 600 columns, with one mark per column at most.
    EXPECT_GT(failed.size(), 600u);
    EXPECT_LE(failed.size(), static_cast<std::size_t>(frame.width) + 1);
    for (const Attributes &mark : failed) {
        double share = Number(mark, "data-share");
        EXPECT_LT(share, 0.05);
        std::string d = mark.at("d");
        // The height is the number starting two characters after the path's 'v', so the character
        // right after 'v' is skipped; it must not exceed 4 px.
        double height = std::strtod(d.c_str() + d.find('v') + 2, nullptr);
        EXPECT_LE(height, 4.0 + 1e-9) << d;
    }
    EXPECT_LT(svg.size(), 400000u);
}

TEST(SvgPlotTest, AGapMuchLongerThanThePaceIsAnOutageEvenUnreported)
{
    TestRun run = RunOf(std::vector<double>(3000, -20.0));
    // Shifting the second half by 120 s leaves a 120.1 s gap between readings 1499 and 1500 in a
    // run paced at 0.1 s, and sensorLost is never called.
    for (std::size_t i = 1500; i < run.points.size(); ++i)
        run.points[i].seconds += 120.0; // two minutes without a reading
    std::string svg = Rendered(run);
    DeclaredFrame frame = Declared(svg);
    std::vector<Attributes> outages = Elements(svg, "rect", "outage");
    ASSERT_EQ(outages.size(), 1u);
    EXPECT_NEAR(Number(outages[0], "x"), frame.x(run.points[1499].seconds), 0.5);
    EXPECT_NEAR(Number(outages[0], "x") + Number(outages[0], "width"), frame.x(run.points[1500].seconds), 0.5);
    EXPECT_TRUE(Contains(svg, "outage: no readings"));
    EXPECT_TRUE(Elements(svg, "rect", "outage").size() == 1u);
    TestRun steady = RunOf(std::vector<double>(3000, -20.0));
    // The same 3000 readings without the gap draw no outage band.
    EXPECT_TRUE(Elements(Rendered(steady), "rect", "outage").empty());
}

struct AppendedCase {
    const char *name;
    std::string text;
};

TEST(SvgPlotTest, AnAppendedFileIsDrawnRunByRunOnTheWallClock)
{
    // Two runs an hour apart: the second on the wall clock, its line apart.
    std::string csv = "index,time_utc,time_s,dbm,flag\n";
    // The JSON lines carry a run line with its start before each run's readings; the CSV has no
    // run lines, only time_s starting again at 1 and time_utc an hour later.
    std::string json = "{\"type\":\"run\",\"instrument\":\"X\",\"started_utc\":\"2026-12-11T10:00:00.000Z\"}\n";
    for (int run = 0; run < 2; ++run) {
        if (run == 1)
            json += "{\"type\":\"run\",\"instrument\":\"X\",\"started_utc\":\"2026-12-11T11:00:00.000Z\"}\n";
        for (int i = 1; i <= 5; ++i) {
            // For run 0, i = 3 gives "T10:00:03.000Z"; run 1 gives the same seconds past 11:00.
            std::string utc = std::string("2026-12-11T1") + (run == 0 ? "0" : "1") + ":00:0" + std::to_string(i) + ".000Z";
            // Each CSV row ends with an empty flag, e.g. "3,<time>,3.000,-20,".
            csv += std::to_string(i) + "," + utc + "," + std::to_string(i) + ".000," + (run == 0 ? "-20" : "-10") + ",\n";
            json += "{\"type\":\"reading\",\"index\":" + std::to_string(i) + ",\"time_utc\":\"" + utc +
                    "\",\"time_s\":" + std::to_string(i) + ",\"dbm\":" + (run == 0 ? "-20" : "-10") + "}\n";
        }
    }
    const AppendedCase cases[] = {{"csv", csv}, {"json lines", json}};
    for (const AppendedCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto data = std::make_unique<PlotData>();
        std::string warning;
        std::string error;
        // "run" is the name handed to the loader; the heading check below accepts either it or the
        // JSON's instrument, since the CSV names no instrument.
        ASSERT_TRUE(RunFileLoadText(c.text, "run", *data, warning, error)) << error;
        EXPECT_EQ(data->runs(), 2);
        EXPECT_EQ(data->count(), 10);
        ASSERT_EQ(data->runStarts().size(), 1u);
        // The second run starts 3600 s after the first run's start, and its last reading at
        // 11:00:05 is 3605 s.
        EXPECT_DOUBLE_EQ(data->runStarts()[0], 3600.0);
        EXPECT_DOUBLE_EQ(data->latest(), 3605.0);
        std::string svg = SvgPlotRender(*data);
        EXPECT_TRUE(Contains(svg, "2 runs")) << "the caption says how many";
        EXPECT_TRUE(Contains(svg, "X \xe2\x80\x94 2026-12-11 10:00:00 UTC, 1 h 00 min") ||
                    Contains(svg, "run \xe2\x80\x94 2026-12-11 10:00:00 UTC, 1 h 00 min"))
            << "the heading gives the start and the length";
        EXPECT_TRUE(Contains(svg, "time (UTC), runs on the wall clock"));
        EXPECT_TRUE(Contains(svg, ">10:30<")) << "ticks at round clock times";
        EXPECT_EQ(Elements(svg, "line", "run-break").size(), 1u);
        // Each run gets its own trace, so nothing is drawn across the hour between them.
        EXPECT_EQ(Elements(svg, "polyline", "trace").size(), 2u) << "no line from one run to the next";
        EXPECT_TRUE(Contains(svg, "10 readings")) << "the statistics are the whole file's";
        // The hour between runs is not an outage, unlike the unreported 120 s gap in the test
        // above.
        EXPECT_TRUE(Elements(svg, "rect", "outage").empty()) << "the time between runs is no outage";
    }
}

} // namespace
