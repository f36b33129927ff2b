/* The values the command line takes, read in our own words: decimal
 * numbers only (no hex, no "inf"), times with a unit, a count, an offset
 * and a pair of limits. Each returns "" when the text is good and sets the
 * value; otherwise what is wrong with it, for "powermeter: --option: ...". */
#ifndef POWERMETER_HOST_OPTION_VALUES_H
#define POWERMETER_HOST_OPTION_VALUES_H

#include <string>

/* The longest time and the largest count the host takes. */
constexpr double OptionMaximumSeconds = 1e9;
/* The shortest time the host can honour; a shorter one is refused, not
 * taken for none. */
constexpr double OptionMinimumSeconds = 0.001;
constexpr long OptionMaximumCount = 1000000000L;
/* Offsets and limits further than this from 0 dB(m) are typing errors. */
constexpr double OptionMaximumDb = 300.0;

/* "500ms", "2s", "10m", "2h", "1.5" (seconds): from OptionMinimumSeconds
 * to OptionMaximumSeconds. */
std::string OptionSeconds(const std::string &text, double &seconds);

/* How long a lost sensor is waited for: a time as OptionSeconds takes it,
 * 0, or "forever" (below 0). */
std::string OptionWait(const std::string &text, double &seconds);

/* A whole number from 1 to OptionMaximumCount. */
std::string OptionCount(const std::string &text, long &count);

/* dB to add, either sign, at most OptionMaximumDb either way. */
std::string OptionOffset(const std::string &text, double &db);

/* "LOW,HIGH" in dBm, LOW not above HIGH. */
std::string OptionLimits(const std::string &text, double &low, double &high);

#endif /* POWERMETER_HOST_OPTION_VALUES_H */
