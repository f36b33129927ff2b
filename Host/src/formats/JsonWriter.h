/* Nested JSON documents (info, check) are written through RapidJSON's
 * Writer; these put the texts a plug-in or driver gave into it, which may
 * be anything: bytes that are not valid UTF-8 become U+FFFD. The reading
 * records keep their own fixed number formats (ReadingFormat.h). */
#ifndef POWERMETER_HOST_JSON_WRITER_H
#define POWERMETER_HOST_JSON_WRITER_H

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void JsonWriteText(JsonWriter &json, const std::string &text);

/* null for "". */
void JsonWriteTextOrNull(JsonWriter &json, const std::string &text);

/* A number, or null when it is not finite (JSON has no NaN). */
void JsonWriteNumber(JsonWriter &json, double value);

#endif /* POWERMETER_HOST_JSON_WRITER_H */
