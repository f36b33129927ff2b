#include "TracerJson.h"

#include <charconv>
#include <cmath>

namespace {

/* The length of the valid UTF-8 sequence at text (at most available bytes),
 * or 0 when none starts there: no overlong forms, no surrogates, nothing
 * past U+10FFFF. A zero byte is no continuation, so this never reads past
 * the end of a text. */
size_t TracerUtf8Length(const unsigned char *text, size_t available)
{
    unsigned char lead = text[0];
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; /* overlong below */
        else if (lead == 0xED)
            high = 0x9F; /* surrogates above */
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; /* past U+10FFFF above */
    } else {
        return 0;
    }
    if (available < length || text[1] < low || text[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (text[i] < 0x80 || text[i] > 0xBF)
            return 0;
    return length;
}

} // namespace

void TracerJson::put(char c)
{
    if (size_ < capacity_)
        buffer_[size_++] = c;
    else
        overflowed_ = true;
}

void TracerJson::put(const char *bytes, size_t count)
{
    if (count > capacity_ - size_) {
        overflowed_ = true;
        return;
    }
    for (size_t i = 0; i < count; ++i)
        buffer_[size_ + i] = bytes[i];
    size_ += count;
}

/* The comma before every item but the first of its object or array; a
 * value that follows its name needs none. */
void TracerJson::separate()
{
    if (afterName_) {
        afterName_ = false;
        return;
    }
    if (hasItem_[depth_])
        put(',');
    hasItem_[depth_] = true;
}

void TracerJson::name(const char *key)
{
    separate();
    put('"');
    while (*key != '\0')
        put(*key++);
    put("\":", 2);
    afterName_ = true;
}

void TracerJson::open(char bracket)
{
    separate();
    put(bracket);
    if (depth_ + 1 < MaximumDepth)
        hasItem_[++depth_] = false;
    else
        overflowed_ = true;
}

void TracerJson::close(char bracket)
{
    put(bracket);
    if (depth_ > 0)
        --depth_;
}

void TracerJson::beginObject() { open('{'); }
void TracerJson::endObject() { close('}'); }
void TracerJson::beginArray() { open('['); }
void TracerJson::endArray() { close(']'); }

void TracerJson::integer(int64_t value)
{
    separate();
    char digits[24] = {};
    std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    put(digits, static_cast<size_t>(end.ptr - digits));
}

void TracerJson::unsignedInteger(uint64_t value)
{
    separate();
    char digits[24] = {};
    std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    put(digits, static_cast<size_t>(end.ptr - digits));
}

void TracerJson::number(double value)
{
    if (!std::isfinite(value)) {
        null();
        return;
    }
    separate();
    char digits[32] = {};
    std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    put(digits, static_cast<size_t>(end.ptr - digits));
}

void TracerJson::null()
{
    separate();
    put("null", 4);
}

void TracerJson::text(const char *value, size_t limit)
{
    if (value == nullptr) {
        null();
        return;
    }
    separate();
    put('"');
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(value);
    size_t length = 0;
    while (length < limit && bytes[length] != 0)
        ++length;
    static const char Hex[] = "0123456789abcdef";
    for (size_t at = 0; at < length;) {
        unsigned char c = bytes[at];
        if (c == '"' || c == '\\') {
            put('\\');
            put(static_cast<char>(c));
        } else if (c == '\n') {
            put("\\n", 2);
        } else if (c == '\r') {
            put("\\r", 2);
        } else if (c == '\t') {
            put("\\t", 2);
        } else if (c < 0x20) {
            const char escaped[] = {'\\', 'u', '0', '0', Hex[c >> 4], Hex[c & 0x0F]};
            put(escaped, sizeof escaped);
        } else {
            size_t sequence = TracerUtf8Length(bytes + at, length - at);
            if (sequence == 0) {
                put("\\ufffd", 6);
                ++at;
                continue;
            }
            put(value + at, sequence);
            at += sequence;
            continue;
        }
        ++at;
    }
    put('"');
}

void TracerJsonFetchOutputs(TracerJson &json, int32_t count, const double *values, const int32_t *readCount)
{
    if (readCount != nullptr)
        json.member("read_count", *readCount);
    if (values == nullptr)
        return;
    json.name("values");
    json.beginArray();
    if (readCount != nullptr && *readCount >= 0 && *readCount <= count && *readCount <= TracerValuesLimit)
        for (int32_t i = 0; i < *readCount; ++i)
            json.number(values[i]);
    json.endArray();
}
