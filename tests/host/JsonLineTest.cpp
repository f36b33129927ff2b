/*
 * Checks JsonRead, which parses one line of text into a JsonValue tree and, on failure, returns
 * false with a message naming a 1-based column. The cases cover the record shapes read elsewhere,
 * string escapes turned into UTF-8, number conversion at the edges of the double range, and the
 * message and column given for each kind of malformed input.
 */
#include "JsonRecord.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonLineTest, ReadsTheRecordsThisProjectWrites)
{
    JsonValue value;
    std::string error;
    // 2863464449 is above the 32-bit signed range, so it must come through whole as a double;
    // nested members are reached by chaining find.
    ASSERT_TRUE(JsonRead("{\"type\":\"reading\",\"index\":3,\"dbm\":-20.5,\"status\":\"ok\",\"flag\":null,"
                         "\"in\":{\"session\":2863464449},\"values\":[1e-3,2.5E-2],\"ok\":true}",
                         value, error))
        << error;
    EXPECT_EQ(value.find("type")->text, "reading");
    EXPECT_EQ(value.find("index")->number, 3.0);
    EXPECT_EQ(value.find("dbm")->number, -20.5);
    EXPECT_TRUE(value.find("flag")->isNull());
    EXPECT_EQ(value.find("in")->find("session")->number, 2863464449.0);
    ASSERT_EQ(value.find("values")->items.size(), 2u);
    EXPECT_EQ(value.find("values")->items[1].number, 0.025);
    EXPECT_TRUE(value.find("ok")->boolean);
    // find gives nullptr for an absent member, so callers must check before dereferencing.
    EXPECT_EQ(value.find("missing"), nullptr);
}

TEST(JsonLineTest, StringsCarryTheirEscapes)
{
    JsonValue value;
    std::string error;
    ASSERT_TRUE(JsonRead("\"a\\\"b\\\\c\\n\\u00e9\\ud83d\\ude00\\ud800x\"", value, error)) << error;
    EXPECT_EQ(value.text, "a\"b\\c\n\xc3\xa9\xf0\x9f\x98\x80\xef\xbf\xbdx");
}

/* Numbers read exactly as strtod reads them (the nearest double), at the
 * ends of the range too: the path through the text, not RapidJSON's own. */
TEST(JsonLineTest, NumbersAreTheNearestDoubleAtEveryMagnitude)
{
    // The cases cover the smallest normal double, the largest finite double, the smallest
    // subnormal, two underflows that must read as 0, and the 64-bit integer bounds, where 2^64-1
    // rounds to the same double as 2^64.
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"0.1", 0.1},
        {"-20.003175", -20.003175},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"1e-400", 0.0},
        {"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
         0.0},
        {"-9223372036854775808", -9223372036854775808.0},
        {"18446744073709551615", 18446744073709551615.0},
        {"18446744073709551616", 18446744073709551616.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue value;
        std::string error;
        ASSERT_TRUE(JsonRead(c.text, value, error)) << error;
        EXPECT_EQ(value.number, c.value);
    }
    JsonValue value;
    std::string error;
    // Overflow is refused while underflow reads as 0; column 4 is where the second element starts
    // in "[1,1e400]".
    EXPECT_FALSE(JsonRead("[1,1e400]", value, error));
    EXPECT_EQ(error, "not a number at column 4");
}

struct BadCase {
    const char *text;
    const char *error;
};

TEST(JsonLineTest, SaysWhatIsWrongAndWhere)
{
    // Columns often point one past the text: the 6-character unclosed object fails at column 7 and
    // the unterminated string at 6. A bad number is reported after its whole token, so 1.5.2 fails
    // at column 6.
    const BadCase cases[] = {
        {"", "a value is missing at column 1"},
        {"{\"a\":1", "expected ',' or '}' at column 7"},
        {"{\"a\" 1}", "expected ':' at column 6"},
        {"{a:1}", "expected a member name at column 2"},
        {"[1,2", "expected ',' or ']' at column 5"},
        {"\"open", "unterminated string at column 6"},
        {"tru", "unknown word at column 1"},
        {"{} x", "unexpected text after the value at column 4"},
        {"-", "not a value at column 2"},
        {"1.5.2", "not a number: 1.5.2 at column 6"},
        {"Error: not JSON", "not a value at column 1"},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue value;
        std::string error;
        EXPECT_FALSE(JsonRead(c.text, value, error));
        EXPECT_EQ(error, c.error);
    }
    // A hundred open brackets must hit the nesting limit; only the phrase is checked, not any
    // depth named in the message.
    std::string deep(100, '[');
    JsonValue value;
    std::string error;
    EXPECT_FALSE(JsonRead(deep, value, error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

} // namespace
