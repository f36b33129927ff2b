// The record's pieces on their own: texts, numbers, the fetch's values and
// the time, as the tracer formats them into its fixed buffer.
#include "JsonRecord.h"
#include "formats/UtcTime.h"
#include "TracerClock.h"
#include "TracerFields.h"
#include "TracerJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// One value alone, as the tracer writes it.
template <typename Write> std::string Formatted(Write write)
{
    // Each call gets a fresh writer over a 64 KiB stack buffer, far more than any value below
    // needs. A true overflowed() therefore marks a fault in the writer, and the text returned is
    // just the size() bytes written.
    char buffer[64 * 1024];
    TracerJson json(buffer, sizeof buffer);
    write(json);
    EXPECT_FALSE(json.overflowed());
    return std::string(json.data(), json.size());
}

std::string Text(const std::string &bytes)
{
    // The string's own buffer is bounded by TracerTextLimit, so the terminator from c_str() ends
    // every text here before that bound is reached.
    return Formatted([&](TracerJson &json) { json.text(bytes.c_str(), TracerTextLimit); });
}

TEST(TracerFormatTest, TextsAreJsonStringsWithInvalidUtf8Replaced)
{
    // what labels a failing case, bytes is the raw input, and json is the exact expected output,
    // quotes included.
    struct Case {
        const char *what;
        std::string bytes;
        std::string json;
    } cases[] = {
        {"plain", "Simulated NRP-Z driver 1.0", "\"Simulated NRP-Z driver 1.0\""},
        {"empty", "", "\"\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line ends and tab", "a\r\nb\tc", "\"a\\r\\nb\\tc\""},
        {"other control characters", "\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
        {"valid UTF-8 kept", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"Latin-1 byte", "caf\xe9", "\"caf\\ufffd\""},
        {"lone continuation", "\x80x", "\"\\ufffdx\""},
        {"overlong slash", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
        {"overlong three bytes", "\xe0\x80\xaf", "\"\\ufffd\\ufffd\\ufffd\""},
        {"surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
        {"sequence cut by the end", "ok\xe2\x82", "\"ok\\ufffd\\ufffd\""},
    };
    // Each expected text is also parsed back with JsonRead, so escaping and replacement must give
    // valid JSON, not merely the listed bytes.
    for (const Case &c : cases) {
        std::string json = Text(c.bytes);
        EXPECT_EQ(json, c.json) << c.what;
        JsonValue read;
        std::string error;
        EXPECT_TRUE(JsonRead(json, read, error)) << c.what << ": " << error;
    }
}

TEST(TracerFormatTest, TextsEndAtTheirZeroByteOrTheCallersBuffer)
{
    // Exactly the caller's 256 characters on the heap, so that a read past
    // them is a fault the sanitizers see.
    std::vector<char> unterminated(TracerTextLimit, 'a');
    // With no zero byte in the vector, the bound alone ends the text: all TracerTextLimit
    // characters are kept and nothing past them is read.
    std::string json = Formatted([&](TracerJson &out) { out.text(unterminated.data(), TracerTextLimit); });
    EXPECT_EQ(json, "\"" + std::string(TracerTextLimit, 'a') + "\"");

    // A sequence the buffer's end cuts short reads no further.
    unterminated.back() = '\xc3';
    json = Formatted([&](TracerJson &out) { out.text(unterminated.data(), TracerTextLimit); });
    EXPECT_EQ(json, "\"" + std::string(TracerTextLimit - 1, 'a') + "\\ufffd\"");

    const char early[] = "first\0second";
    // sizeof early covers both words and the terminator, yet the text stops at the first zero
    // byte, so only "first" is written.
    EXPECT_EQ(Formatted([&](TracerJson &out) { out.text(early, sizeof early); }), "\"first\"");
    // A null pointer becomes JSON null rather than an empty string.
    EXPECT_EQ(Formatted([&](TracerJson &out) { out.text(nullptr, TracerTextLimit); }), "null");
}

TEST(TracerFormatTest, FetchOutputsListTheValuesReadOnlyWhenTheirCountIsPlausible)
{
    // Four values stand for the caller's buffer. Each case gives the read count the driver
    // reported and the count the caller asked for.
    const double values[] = {1.5, -0.25, 1e-05, -0.0};
    struct Case {
        int32_t readCount;
        int32_t count;
        std::string json;
    } cases[] = {
        {4, 4, "{\"read_count\":4,\"values\":[1.5,-0.25,1e-05,-0]}"},
        {2, 4, "{\"read_count\":2,\"values\":[1.5,-0.25]}"},
        {0, 4, "{\"read_count\":0,\"values\":[]}"},
        {-1, 4, "{\"read_count\":-1,\"values\":[]}"},
        {5, 4, "{\"read_count\":5,\"values\":[]}"},  // more than the caller's buffer holds
        {1025, 2000, "{\"read_count\":1025,\"values\":[]}"},
    };
    for (const Case &c : cases) {
        std::string json = Formatted([&](TracerJson &out) {
            out.beginObject();
            TracerJsonFetchOutputs(out, c.count, values, &c.readCount);
            out.endObject();
        });
        // In every case read_count is written as reported. The values are listed only for read
        // counts from 0 to count, as in the first three cases, and the 1025 of 2000 case lists
        // none.
        EXPECT_EQ(json, c.json) << "read count " << c.readCount << " of " << c.count;
    }
}

TEST(TracerFormatTest, FetchOutputsLeaveOutWhatANullPointerHolds)
{
    const double values[] = {1.0};
    const int32_t one = 1;
    auto fetch = [&](const double *v, const int32_t *readCount) {
        return Formatted([&](TracerJson &out) {
            out.beginObject();
            TracerJsonFetchOutputs(out, 1, v, readCount);
            out.endObject();
        });
    };
    // Without a read count nothing is known to list, so values is written empty. Without values
    // the key is left out, and with both pointers null the object stays empty.
    EXPECT_EQ(fetch(values, nullptr), "{\"values\":[]}");
    EXPECT_EQ(fetch(nullptr, &one), "{\"read_count\":1}");
    EXPECT_EQ(fetch(nullptr, nullptr), "{}");
}

TEST(TracerFormatTest, NumbersReadBackExactlyAndNonFiniteOnesAreNull)
{
    // These include the largest, smallest normal and smallest subnormal doubles. Reading each back
    // must give the same double, so the writer has to print enough digits.
    const double exact[] = {9.974715272725416e-06, 0.1, 1e-300, DBL_MAX, DBL_MIN, 5e-324, -123456.789};
    for (double value : exact) {
        std::string json = Formatted([&](TracerJson &out) { out.number(value); });
        JsonValue read;
        std::string error;
        ASSERT_TRUE(JsonRead(json, read, error)) << json << ": " << error;
        EXPECT_EQ(read.number, value) << json;
    }
    const double none[] = {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL};
    // NaN and the infinities have no JSON form, so each is written as null.
    for (double value : none)
        EXPECT_EQ(Formatted([&](TracerJson &out) { out.number(value); }), "null") << value;
}

TEST(TracerFormatTest, NothingIsWrittenPastTheBuffer)
{
    char buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    // The writer is told 12 bytes of a 16-byte buffer filled with '#'. After the oversized member,
    // size() stays within 12 and the last four bytes must still be '#'.
    TracerJson json(buffer, 12);
    json.beginObject();
    json.memberText("message", "far more than twelve bytes", TracerTextLimit);
    json.endObject();
    EXPECT_TRUE(json.overflowed());
    EXPECT_LE(json.size(), 12u);
    EXPECT_EQ(std::string(buffer + 12, 4), "####");
}

TEST(TracerFormatTest, TimesAreUtcWithMicroseconds)
{
    struct Case {
        int64_t microseconds;
        const char *text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000000Z"},
        {951868799000000 + 999999, "2000-02-29T23:59:59.999999Z"},
        {1797006107000000 + 123456, "2026-12-11T16:21:47.123456Z"},
        {1735689599000000 + 1, "2024-12-31T23:59:59.000001Z"},
        {4107542400000000, "2100-03-01T00:00:00.000000Z"},
    };
    for (const Case &c : cases) {
        char text[TracerUtcTextSize];
        TracerClockUtcText(c.microseconds, text);
        EXPECT_STREQ(text, c.text) << c.microseconds;
        // The host reads it back on the same calendar.
        UtcMicroseconds parsed;
        // ParseUtc is the host's reader, so the round trip checks that the tracer's calendar
        // conversion matches it.
        EXPECT_TRUE(ParseUtc(text, parsed)) << text;
        EXPECT_EQ(parsed.time_since_epoch().count(), c.microseconds) << text;
    }
}

} // namespace
