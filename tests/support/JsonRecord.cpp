/*
 * Parses one JSON text with the host's JsonLine parser and copies the rapidjson tree into
 * JsonValue, whose plain members outlive the parser. JsonCopy recurses through arrays and objects,
 * keeping members in source order; find searches them linearly and returns the first match.
 */
#include "JsonRecord.h"

#include "formats/JsonLine.h"

#include <memory>

namespace {

void JsonCopy(const rapidjson::Value &from, JsonValue &to)
{
    if (from.IsNull()) {
        to.kind = JsonValue::Kind::Null;
    } else if (from.IsBool()) {
        to.kind = JsonValue::Kind::Boolean;
        to.boolean = from.GetBool();
    } else if (from.IsNumber()) {
        to.kind = JsonValue::Kind::Number;
        // Every number, integral or not, is kept as a double.
        to.number = from.GetDouble();
    } else if (from.IsString()) {
        to.kind = JsonValue::Kind::String;
        // Copied with its length, so embedded NUL characters survive.
        to.text.assign(from.GetString(), from.GetStringLength());
    } else if (from.IsArray()) {
        to.kind = JsonValue::Kind::Array;
        for (const rapidjson::Value &item : from.GetArray()) {
            to.items.emplace_back();
            JsonCopy(item, to.items.back());
        }
    } else {
        to.kind = JsonValue::Kind::Object;
        for (const auto &member : from.GetObject()) {
            to.members.emplace_back(std::string(member.name.GetString(), member.name.GetStringLength()), JsonValue());
            JsonCopy(member.value, to.members.back().second);
        }
    }
}

} // namespace

JsonValue::JsonValue() = default;

const JsonValue *JsonValue::find(const std::string &name) const
{
    for (const auto &member : members) {
        if (member.first == name)
            return &member.second;
    }
    return nullptr;
}

bool JsonRead(const std::string &text, JsonValue &value, std::string &error)
{
    auto parser = std::make_unique<JsonLine>();
    std::string copy = text; // parsed in place
    // Reset first, so a failed parse leaves value as Null.
    value = JsonValue();
    if (!parser->parse(copy.data(), copy.size(), error))
        return false;
    JsonCopy(parser->value(), value);
    return true;
}
