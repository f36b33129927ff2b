/*
 * Formats JSON into a fixed buffer the caller owns, one token at a time. Every name or value first
 * calls separate, which decides on a comma from a flag kept for each depth. open and close move
 * the depth that indexes those flags, and name leaves afterName_ set so that its value gets no
 * comma. Every byte passes through put, which stops at capacity and sets an overflow flag that
 * stays set.
 */
#include "TracerJson.h"

#include "Utf8.h"

#include <charconv>
#include <cmath>

void TracerJson::put(char c)
{
    if (size_ < capacity_)
        buffer_[size_++] = c;
    else
        overflowed_ = true;
}

void TracerJson::put(const char *bytes, size_t count)
{
    // A run that does not fit is dropped whole rather than cut, and size_ never exceeds capacity_,
    // so the subtraction cannot wrap. Shorter puts may still land afterwards, so only overflowed_
    // tells whether the record is whole.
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
    // Example {"a":1,"b":2}: name a finds depth 1's flag clear and writes no comma, and its value
    // passes through afterName_. Name b then finds the flag set and writes one.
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
    // Depth 0 is outside any bracket, so seven brackets can nest; a deeper one is still written,
    // but the record counts as overflowed.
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
    // Bounded by limit, so a buffer full to its end with no zero byte is not read past it.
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
            std::uint32_t code = 0;
            size_t sequence = Utf8Sequence(bytes + at, length - at, code);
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
