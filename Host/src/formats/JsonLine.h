/* One line of a JSON Lines file parsed where it lies, through RapidJSON.
 * The document's memory is one pool, emptied before each line, so that a
 * file of any length is read in the same memory. */
#ifndef POWERMETER_HOST_JSON_LINE_H
#define POWERMETER_HOST_JSON_LINE_H

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <cstddef>
#include <string>

class JsonLine {
public:
    JsonLine();
    JsonLine(const JsonLine &) = delete;
    JsonLine &operator=(const JsonLine &) = delete;

    /* Parses text[0, length) (NUL-terminated at length; a lone surrogate
     * escape in it is replaced) as exactly one JSON value, white
     * space around it allowed. On failure returns false and sets error to
     * what is wrong and where ("expected ',' or '}' at column 17"). */
    bool parse(char *text, std::size_t length, std::string &error);

    /* The last parse failed because the text ended before the value did,
     * as a line cut off by a crash does. */
    bool endedEarly() const { return endedEarly_; }

    /* After a failed parse: a whole record written on after a cut one,
     * as a writer that did not start a new line leaves it. Finds the
     * first "{\"" past the start from which the rest of text is one JSON
     * value and parses it; false when there is none. */
    bool parseGluedTail(char *text, std::size_t length);

    /* The value parsed last; valid until the next parse. */
    const rapidjson::Value &value() const { return document_; }

private:
    char valueBuffer_[16384] = {};
    rapidjson::MemoryPoolAllocator<> valueAllocator_;
    rapidjson::Document document_; /* its parse stack grows once, then is reused */
    rapidjson::Reader reader_;     /* the same for the reader's own stack */
    std::string aside_;            /* a line with escapes, as it was */
    bool endedEarly_ = false;
};

/* The member called name of an object, or nullptr (also when value is no
 * object). */
const rapidjson::Value *JsonMember(const rapidjson::Value &value, const char *name);

/* A string member's text, or nullptr. */
const char *JsonText(const rapidjson::Value &value, const char *name);

#endif /* POWERMETER_HOST_JSON_LINE_H */
