/*
 * Parses one JSON text into a JsonValue tree by recursive descent. JsonRead clears the value and
 * hands the text to a JsonParser, whose parseValue picks a branch by the first character and
 * recurses into objects and arrays with a depth count. The parser keeps one cursor into the text
 * and one error message, and the first failure recorded is the one reported, with the cursor's
 * column added. Strings are decoded to UTF-8, numbers to doubles through strtod, and object
 * members keep the order they had in the text.
 */
#include "formats/JsonReader.h"

#include <cctype>
#include <cstdlib>

// A linear search over members in text order, so when a name appears twice the first member is
// returned.
const JsonValue *JsonValue::find(const std::string &name) const
{
    if (kind != Kind::Object)
        return nullptr;
    for (const auto &member : members) {
        if (member.first == name)
            return &member.second;
    }
    return nullptr;
}

namespace {

/* Deep enough for any record we write; keeps a hostile line off the stack. */
constexpr int JsonMaximumDepth = 32;

// Holds a reference to the text, so the text must outlive the parser; JsonRead builds and uses one
// within a single call.
class JsonParser {
public:
    explicit JsonParser(const std::string &text) : text_(text) {}

    bool parse(JsonValue &value, std::string &error)
    {
        bool parsed = parseValue(value, 0);
        if (parsed) {
            skipSpace();
            // After a whole value only white space may follow: for "{}x" parsing stops at the x
            // and the error reads "unexpected text after the value at column 3".
            parsed = at_ == text_.size() || fail("unexpected text after the value");
        }
        // The column is one-based from where the cursor stopped, so a fault found at index 16 is
        // reported at column 17.
        if (!parsed)
            error = error_ + " at column " + std::to_string(at_ + 1);
        return parsed;
    }

private:
    bool fail(const std::string &what)
    {
        // Only the first message is kept, so calls returning up the chain cannot replace the
        // cause. The return is always false, so a caller can end with return fail(...).
        if (error_.empty())
            error_ = what;
        return false;
    }

    void skipSpace()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
            ++at_;
    }

    // Skips white space, then consumes expected only if it comes next. On a mismatch nothing is
    // recorded and the cursor stays after the white space, leaving the caller to name the error.
    bool take(char expected)
    {
        skipSpace();
        if (at_ < text_.size() && text_[at_] == expected) {
            ++at_;
            return true;
        }
        return false;
    }

    bool word(const char *literal)
    {
        std::string expected(literal);
        // Near the end of the text, compare looks only at what is left, so a cut "tru" differs
        // from "true" and fails.
        if (text_.compare(at_, expected.size(), expected) != 0)
            return fail("unknown word");
        at_ += expected.size();
        return true;
    }

    bool parseValue(JsonValue &value, int depth)
    {
        // The top value is at depth 0 and each object or array level adds one, so a value more
        // than 32 levels down fails before the recursion goes deeper.
        if (depth > JsonMaximumDepth)
            return fail("nested too deeply");
        skipSpace();
        if (at_ >= text_.size())
            return fail("a value is missing");
        char c = text_[at_];
        switch (c) {
        case '{':
            return parseObject(value, depth);
        case '[':
            return parseArray(value, depth);
        case '"':
            value.kind = JsonValue::Kind::String;
            return parseString(value.text);
        case 't':
            value.kind = JsonValue::Kind::Boolean;
            value.boolean = true;
            return word("true");
        case 'f':
            value.kind = JsonValue::Kind::Boolean;
            // boolean is not set here: the value comes fresh from JsonRead or from a default-made
            // member or item, so it is already false.
            return word("false");
        case 'n':
            value.kind = JsonValue::Kind::Null;
            return word("null");
        default:
            return parseNumber(value);
        }
    }

    bool parseObject(JsonValue &value, int depth)
    {
        value.kind = JsonValue::Kind::Object;
        // The cursor is on the '{' when this is called; stepping past it lets take('}') find an
        // empty object.
        ++at_;
        if (take('}'))
            return true;
        for (;;) {
            skipSpace();
            std::string name;
            if (at_ >= text_.size() || text_[at_] != '"')
                return fail("expected a member name");
            if (!parseString(name))
                return false;
            if (!take(':'))
                return fail("expected ':'");
            value.members.emplace_back(name, JsonValue());
            if (!parseValue(value.members.back().second, depth + 1))
                return false;
            if (take('}'))
                return true;
            if (!take(','))
                return fail("expected ',' or '}'");
        }
    }

    bool parseArray(JsonValue &value, int depth)
    {
        value.kind = JsonValue::Kind::Array;
        ++at_;
        if (take(']'))
            return true;
        for (;;) {
            value.items.emplace_back();
            if (!parseValue(value.items.back(), depth + 1))
                return false;
            if (take(']'))
                return true;
            if (!take(','))
                return fail("expected ',' or ']'");
        }
    }

    // Encodes a code point as one to four UTF-8 bytes, chosen by its range. For example, U+00E9
    // gives 0xC3 0xA9: 0xE9 >> 6 = 3 under 0xC0, and the low six bits 0x29 under 0x80.
    static void appendUtf8(std::string &out, unsigned long code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }

    // Reads exactly four hex digits of either case into code, four bits at a time; fewer than four
    // characters left, or any other character, fails.
    bool parseHex4(unsigned long &code)
    {
        if (at_ + 4 > text_.size())
            return fail("short \\u escape");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[at_++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned long>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned long>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned long>(c - 'A' + 10);
            else
                return fail("bad \\u escape");
        }
        return true;
    }

    bool parseString(std::string &out)
    {
        // Called with the cursor on the opening quote; on success it returns with the cursor just
        // past the closing quote.
        ++at_; // the opening quote
        while (at_ < text_.size()) {
            char c = text_[at_++];
            if (c == '"')
                return true;
            // Raw bytes below 0x20 are refused inside strings, while bytes from 0x80 up are copied
            // without any UTF-8 check.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the very last character leaves the loop and is reported as an
            // unterminated string.
            if (at_ >= text_.size())
                break;
            char escape = text_[at_++];
            switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned long code = 0;
                if (!parseHex4(code))
                    return false;
                // A surrogate pair makes one code point; a lone half is U+FFFD.
                if (code >= 0xd800 && code < 0xdc00 && text_.compare(at_, 2, "\\u") == 0) {
                    at_ += 2;
                    unsigned long low = 0;
                    if (!parseHex4(low))
                        return false;
                    code = low >= 0xdc00 && low < 0xe000 ? 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00) : 0xfffd;
                } else if (code >= 0xd800 && code < 0xe000) {
                    code = 0xfffd;
                }
                appendUtf8(out, code);
                break;
            }
            default:
                return fail(std::string("unknown escape \\") + escape);
            }
        }
        return fail("unterminated string");
    }

    bool parseNumber(JsonValue &value)
    {
        std::size_t start = at_;
        char first = text_[at_];
        if (first != '-' && !std::isdigit(static_cast<unsigned char>(first)))
            return fail("not a value");
        if (first == '-')
            ++at_;
        // The scan takes any run of digits, dots, exponent letters and signs and leaves the
        // judging to strtod. "1-2" is taken whole and then fails because strtod stops at the
        // second '-'.
        while (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.' ||
                                      text_[at_] == 'e' || text_[at_] == 'E' || text_[at_] == '+' ||
                                      text_[at_] == '-'))
            ++at_;
        std::string number = text_.substr(start, at_ - start);
        // A digit must follow the optional minus, so "-" alone and "-.5" fail here.
        if (number.empty() || number == "-" || !std::isdigit(static_cast<unsigned char>(number[number[0] == '-' ? 1 : 0])))
            return fail("not a value");
        char *end = nullptr;
        value.kind = JsonValue::Kind::Number;
        value.number = std::strtod(number.c_str(), &end);
        if (end != number.c_str() + number.size())
            return fail("not a number: " + number);
        return true;
    }

    const std::string &text_;
    std::size_t at_ = 0;
    std::string error_;
};

} // namespace

bool JsonRead(const std::string &text, JsonValue &value, std::string &error)
{
    // The value is reset first, so nothing from an earlier read survives; after a failure it holds
    // only what this parse had built.
    value = JsonValue();
    return JsonParser(text).parse(value, error);
}
