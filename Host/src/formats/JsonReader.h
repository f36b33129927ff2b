/* Reads one JSON value (a line of a JSON Lines file): enough of JSON for
 * the files this project writes and reads back, a run's records and a
 * driver trace. Numbers are doubles; strings are UTF-8. */
#ifndef POWERMETER_HOST_JSON_READER_H
#define POWERMETER_HOST_JSON_READER_H

#include <string>
#include <utility>
#include <vector>

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;                             /* Array */
    std::vector<std::pair<std::string, JsonValue>> members;   /* Object, in order */

    bool isNull() const { return kind == Kind::Null; }
    bool isNumber() const { return kind == Kind::Number; }
    bool isString() const { return kind == Kind::String; }
    bool isObject() const { return kind == Kind::Object; }
    bool isArray() const { return kind == Kind::Array; }

    /* The member called name, or nullptr (also when this is no object). */
    const JsonValue *find(const std::string &name) const;
};

/* Parses text as exactly one JSON value (white space around it allowed).
 * On failure returns false and sets error to what is wrong and where
 * ("expected ',' or '}' at column 17"). */
bool JsonRead(const std::string &text, JsonValue &value, std::string &error);

#endif /* POWERMETER_HOST_JSON_READER_H */
