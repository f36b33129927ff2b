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

/* A number in a printf format ("%.17g" keeps -100 as -100), or null when
 * it is not finite (JSON has no NaN). */
void JsonWriteNumber(JsonWriter &json, const char *format, double value);

#endif /* POWERMETER_HOST_JSON_WRITER_H */
