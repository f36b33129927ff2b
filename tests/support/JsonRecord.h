/* A JSON value as tests look into it: read by the host's own line parser
 * and copied into plain members, so that a test's expectations read
 * simply. */
#ifndef POWERMETER_TESTS_JSON_RECORD_H
#define POWERMETER_TESTS_JSON_RECORD_H

#include <string>
#include <utility>
#include <vector>

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;                           /* Array */
    std::vector<std::pair<std::string, JsonValue>> members; /* Object, in order */

    /* Defined where JsonValue is complete: Clang, under C++20, otherwise
     * needs the members' pair complete inside this definition. */
    JsonValue();

    bool isNull() const { return kind == Kind::Null; }
    bool isNumber() const { return kind == Kind::Number; }
    bool isString() const { return kind == Kind::String; }
    bool isObject() const { return kind == Kind::Object; }
    bool isArray() const { return kind == Kind::Array; }

    /* The member called name, or nullptr (also when this is no object). */
    const JsonValue *find(const std::string &name) const;
};

/* Parses text as exactly one JSON value, as powermeter parses a line; on
 * failure says why, as powermeter does ("expected ',' or '}' at column
 * 17"). */
bool JsonRead(const std::string &text, JsonValue &value, std::string &error);

#endif /* POWERMETER_TESTS_JSON_RECORD_H */
