/*
 * Puts arbitrary texts and formatted numbers into a RapidJSON Writer. Text is rebuilt first,
 * replacing each byte that starts no valid UTF-8 sequence with the three bytes of U+FFFD. Numbers
 * go in as raw text in the caller's printf format.
 */
#include "formats/JsonWriter.h"

#include "Utf8.h"

#include <cmath>
#include <cstdio>

void JsonWriteText(JsonWriter &json, const std::string &text)
{
    std::string valid;
    valid.reserve(text.size());
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        std::size_t length = Utf8Sequence(bytes + i, text.size() - i, code);
        if (length == 0) {
            valid += "\xEF\xBF\xBD";
            ++i;
        } else {
            valid.append(text, i, length);
            i += length;
        }
    }
    json.String(valid.c_str(), static_cast<rapidjson::SizeType>(valid.size()));
}

void JsonWriteTextOrNull(JsonWriter &json, const std::string &text)
{
    if (text.empty())
        json.Null();
    else
        JsonWriteText(json, text);
}

void JsonWriteNumber(JsonWriter &json, const char *format, double value)
{
    if (!std::isfinite(value)) {
        json.Null();
        return;
    }
    char text[64];
    int length = std::snprintf(text, sizeof text, format, value);
    // RawValue inserts the printf text as it stands, so the output keeps exactly the digits that
    // the given format produced.
    json.RawValue(text, static_cast<std::size_t>(length), rapidjson::kNumberType);
}
