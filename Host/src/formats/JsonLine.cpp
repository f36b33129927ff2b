#include "formats/JsonLine.h"

#include <rapidjson/error/error.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

/* Deeper than this is no record of ours; said when such a line fails. */
constexpr int JsonLineDeepest = 64;

/* How deep brackets nest, strings' brackets counted too: only a failed
 * line is measured, and only to say why it failed. */
int JsonLineDepth(const char *text, std::size_t length)
{
    int depth = 0;
    int deepest = 0;
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '[' || c == '{') {
            deepest = ++depth > deepest ? depth : deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

bool JsonLineNumberCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

/* RapidJSON's error as a person reads it, where it is. */
std::string JsonLineProblem(rapidjson::ParseErrorCode code, std::size_t offset, const char *copy, std::size_t length)
{
    using namespace rapidjson;
    std::size_t column = offset + 1;
    std::string what;
    switch (code) {
    case kParseErrorDocumentEmpty:
        what = "a value is missing";
        break;
    case kParseErrorDocumentRootNotSingular: {
        // "1.5.2": a number that goes on is no number.
        std::size_t start = offset;
        while (start > 0 && JsonLineNumberCharacter(copy[start - 1]))
            --start;
        if (start < offset && JsonLineNumberCharacter(copy[offset])) {
            std::size_t end = offset;
            while (end < length && JsonLineNumberCharacter(copy[end]))
                ++end;
            what = "not a number: " + std::string(copy + start, end - start);
            column = end + 1;
        } else {
            what = "unexpected text after the value";
        }
        break;
    }
    case kParseErrorValueInvalid: {
        // "tru": the word is told where it starts.
        std::size_t start = offset < length ? offset : length;
        while (start > 0 && copy[start - 1] >= 'a' && copy[start - 1] <= 'z')
            --start;
        bool word = start < length && (copy[start] == 't' || copy[start] == 'f' || copy[start] == 'n');
        what = word ? "unknown word" : "not a value";
        column = word ? start + 1 : column;
        break;
    }
    case kParseErrorObjectMissName:
        what = "expected a member name";
        break;
    case kParseErrorObjectMissColon:
        what = "expected ':'";
        break;
    case kParseErrorObjectMissCommaOrCurlyBracket:
        what = "expected ',' or '}'";
        break;
    case kParseErrorArrayMissCommaOrSquareBracket:
        what = "expected ',' or ']'";
        break;
    case kParseErrorStringUnicodeEscapeInvalidHex:
    case kParseErrorStringUnicodeSurrogateInvalid:
        what = "bad \\u escape";
        break;
    case kParseErrorStringEscapeInvalid:
        what = "unknown escape";
        break;
    case kParseErrorStringMissQuotationMark:
        what = "unterminated string";
        break;
    case kParseErrorStringInvalidEncoding:
        what = "bad UTF-8 in a string";
        break;
    case kParseErrorNumberTooBig:
    case kParseErrorNumberMissFraction:
    case kParseErrorNumberMissExponent:
        what = "not a number";
        break;
    default:
        what = "not JSON";
        break;
    }
    return what + " at column " + std::to_string(column);
}

/* The recursive parser is the faster one, but a line of a million '['
 * would take as many frames of the stack: only a line short enough to
 * nest no deeper than the stack holds is parsed by recursion. Strings are
 * not checked for UTF-8 here; what is written again goes through the
 * writers, which replace bad bytes. */
constexpr std::size_t JsonLineLongestRecursive = 1024;

/* A number from its text, as strtod reads it in the C locale: integers
 * that fit stay integers, as RapidJSON keeps them. RapidJSON's own
 * full-precision path passes zero to clz() on some inputs (undefined
 * behaviour), and its fast path is off by a few units in the last place. */
bool JsonLineNumber(rapidjson::Document &document, const char *text, std::size_t length)
{
    const char *end = text + length;
    bool integral = std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end;
    if (integral) {
        if (text != end && *text == '-') {
            std::int64_t whole = 0;
            auto [at, failure] = std::from_chars(text, end, whole);
            if (failure == std::errc() && at == end)
                return document.Int64(whole);
        } else {
            std::uint64_t whole = 0;
            auto [at, failure] = std::from_chars(text, end, whole);
            if (failure == std::errc() && at == end)
                return document.Uint64(whole);
        }
    }
    double value = 0.0;
    auto [at, failure] = std::from_chars(text, end, value);
    if (at != end)
        return false;
    if (failure == std::errc::result_out_of_range) {
        // Too small to hold is zero; too big is no number we can use.
        const char *exponent = std::find_if(text, end, [](char c) { return c == 'e' || c == 'E'; });
        bool tiny = exponent + 1 < end && exponent[1] == '-';
        if (exponent == end) {
            const char *digits = text + (*text == '-' ? 1 : 0);
            tiny = digits < end && *digits == '0';
        }
        if (!tiny)
            return false;
        value = *text == '-' ? -0.0 : 0.0;
    } else if (failure != std::errc()) {
        return false;
    }
    return document.Double(value);
}

/* Hands RapidJSON's events to the document, numbers through
 * JsonLineNumber. */
class JsonLineHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, JsonLineHandler> {
public:
    explicit JsonLineHandler(rapidjson::Document &document) : document_(document) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool value) { return document_.Bool(value); }
    bool RawNumber(const char *text, rapidjson::SizeType length, bool)
    {
        numberFailed_ = !JsonLineNumber(document_, text, length);
        return !numberFailed_;
    }
    bool String(const char *text, rapidjson::SizeType length, bool copy)
    {
        return document_.String(text, length, copy);
    }
    bool StartObject() { return document_.StartObject(); }
    bool Key(const char *text, rapidjson::SizeType length, bool copy) { return document_.Key(text, length, copy); }
    bool EndObject(rapidjson::SizeType members) { return document_.EndObject(members); }
    bool StartArray() { return document_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return document_.EndArray(elements); }

    bool numberFailed() const { return numberFailed_; }

private:
    rapidjson::Document &document_;
    bool numberFailed_ = false;
};

rapidjson::ParseResult JsonLineParseText(rapidjson::Reader &reader, rapidjson::Document &document, char *text,
                                           std::size_t length)
{
    // Not in place: RapidJSON 1.1.0 pops its stack once too often for a
    // number read as text in place.
    constexpr unsigned flags = rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::ParseResult result;
    auto generate = [&](rapidjson::Document &target) {
        JsonLineHandler handler(target);
        rapidjson::StringStream stream(text);
        if (length > JsonLineLongestRecursive)
            result = reader.Parse<flags | rapidjson::kParseIterativeFlag>(stream, handler);
        else
            result = reader.Parse<flags>(stream, handler);
        if (handler.numberFailed())
            result.Set(rapidjson::kParseErrorNumberTooBig, result.Offset());
        return !result.IsError();
    };
    document.Populate(generate);
    return result;
}

} // namespace

JsonLine::JsonLine()
    : valueAllocator_(valueBuffer_, sizeof valueBuffer_), document_(&valueAllocator_)
{
}

/* "\ud800" alone, which no writer of ours makes but an editor might:
 * read as U+FFFD, as the rest of the project treats what is no text. */
bool JsonLineLoneSurrogates(std::string &text)
{
    bool changed = false;
    for (std::size_t at = text.find("\\u"); at != std::string::npos; at = text.find("\\u", at + 2)) {
        std::size_t backslashes = 0;
        while (backslashes < at && text[at - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 != 0 || at + 6 > text.size())
            continue; // an escaped backslash before a 'u'
        unsigned long code = std::strtoul(text.substr(at + 2, 4).c_str(), nullptr, 16);
        bool high = code >= 0xd800 && code < 0xdc00;
        bool low = code >= 0xdc00 && code < 0xe000;
        bool paired = high && text.compare(at + 6, 2, "\\u") == 0 && at + 12 <= text.size() &&
                      std::strtoul(text.substr(at + 8, 4).c_str(), nullptr, 16) >= 0xdc00 &&
                      std::strtoul(text.substr(at + 8, 4).c_str(), nullptr, 16) < 0xe000;
        if (paired) {
            at += 6;
        } else if (high || low) {
            text.replace(at + 2, 4, "fffd");
            changed = true;
        }
    }
    return changed;
}

bool JsonLine::parse(char *text, std::size_t length, std::string &error)
{
    // Escapes are rare in our records: only a line with one is kept aside,
    // to be read again should a lone surrogate fail it.
    bool escapes = std::memchr(text, '\\', length) != nullptr;
    if (escapes)
        aside_.assign(text, length);
    // The last line's values go; the pool keeps only its first buffer.
    document_.SetNull();
    valueAllocator_.Clear();
    endedEarly_ = false;
    rapidjson::ParseResult result = JsonLineParseText(reader_, document_, text, length);
    if (!result.IsError())
        return true;
    if (escapes && result.Code() == rapidjson::kParseErrorStringUnicodeSurrogateInvalid &&
        JsonLineLoneSurrogates(aside_)) {
        document_.SetNull();
        valueAllocator_.Clear();
        std::memcpy(text, aside_.data(), length); // as long as before: "\ud800" became "\ufffd"
        result = JsonLineParseText(reader_, document_, text, length);
        if (!result.IsError())
            return true;
    }
    endedEarly_ = result.Offset() >= length;
    if (JsonLineDepth(text, length) > JsonLineDeepest)
        error = "nested too deeply";
    else
        error = JsonLineProblem(result.Code(), result.Offset(), text, length);
    return false;
}

bool JsonLine::parseGluedTail(char *text, std::size_t length)
{
    std::string ignored;
    for (char *at = text + 1; at < text + length; ++at) {
        at = static_cast<char *>(std::memchr(at, '{', static_cast<std::size_t>(text + length - at)));
        if (at == nullptr)
            return false;
        if (at[1] == '"' && parse(at, static_cast<std::size_t>(text + length - at), ignored))
            return true;
    }
    return false;
}

const rapidjson::Value *JsonMember(const rapidjson::Value &value, const char *name)
{
    if (!value.IsObject())
        return nullptr;
    auto member = value.FindMember(name);
    return member == value.MemberEnd() ? nullptr : &member->value;
}

const char *JsonText(const rapidjson::Value &value, const char *name)
{
    const rapidjson::Value *member = JsonMember(value, name);
    return member != nullptr && member->IsString() ? member->GetString() : nullptr;
}
