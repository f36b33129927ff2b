/* The readings that are no number, as the tests write them. */
#ifndef POWERMETER_TESTS_NON_FINITE_H
#define POWERMETER_TESTS_NON_FINITE_H

#include <limits>

inline constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();
inline constexpr double Infinity = std::numeric_limits<double>::infinity();

#endif /* POWERMETER_TESTS_NON_FINITE_H */
