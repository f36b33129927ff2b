/* Text as a JSON string, for the records the host writes line by line. */
#ifndef POWERMETER_HOST_JSON_TEXT_H
#define POWERMETER_HOST_JSON_TEXT_H

#include <string>

/* A text as a JSON string, quotes included; bytes that are not valid
 * UTF-8 come out as U+FFFD, control characters escaped. */
std::string FormatJsonString(const std::string &text);

#endif /* POWERMETER_HOST_JSON_TEXT_H */
