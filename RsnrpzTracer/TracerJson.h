/* One JSON object formatted into a buffer the caller owns: no allocation,
 * no locale, never a byte past the end. The record writer uses it with
 * a buffer big enough for any record (1024 numbers, four texts); should
 * something still not fit, the object is marked overflowed.
 *
 * Written by hand rather than with the host's JSON library: the tracer
 * runs inside the host's process on the driver's path, where a call must
 * not allocate. */
#ifndef POWERMETER_TRACER_TRACER_JSON_H
#define POWERMETER_TRACER_TRACER_JSON_H

#include <stddef.h>
#include <stdint.h>

/* Texts the driver writes fill a buffer of RSNRPZ_TEXT_LENGTH characters;
 * they are read up to their first zero byte within it. */
enum { TracerTextLimit = 256 };

/* The most values a fetch record lists; more would be no reading of this
 * sensor's, and are left out. */
enum { TracerValuesLimit = 1024 };

class TracerJson {
public:
    TracerJson(char *buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

    /* Members and items: a name is followed by exactly one value. */
    void name(const char *key);
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void integer(int64_t value);
    void unsignedInteger(uint64_t value);
    /* A finite number in the shortest form that reads back the same;
     * NaN and infinities, which JSON lacks, as null. */
    void number(double value);
    /* Bytes up to the first zero within limit, escaped; every byte that
     * starts no valid UTF-8 sequence becomes \ufffd. A null pointer is
     * written null. */
    void text(const char *value, size_t limit);
    void null();

    /* ,"key":value shorthands. */
    void member(const char *key, int64_t value) { name(key); integer(value); }
    void memberUnsigned(const char *key, uint64_t value) { name(key); unsignedInteger(value); }
    void memberText(const char *key, const char *value, size_t limit) { name(key); text(value, limit); }

    const char *data() const { return buffer_; }
    size_t size() const { return size_; }
    bool overflowed() const { return overflowed_; }

private:
    void separate();
    void put(char c);
    void put(const char *bytes, size_t count);
    void open(char bracket);
    void close(char bracket);

    char *buffer_;
    size_t capacity_;
    size_t size_ = 0;
    bool overflowed_ = false;
    /* Whether the object or array at each depth has an item yet. */
    enum { MaximumDepth = 8 };
    bool hasItem_[MaximumDepth] = {};
    int depth_ = 0;
    bool afterName_ = false;
};

#endif /* POWERMETER_TRACER_TRACER_JSON_H */
