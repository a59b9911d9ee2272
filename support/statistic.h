// The text of a statistic that may be undefined: comparators and extractors
// print a quotient whose divisor can be 0 (no bit found, an all-zero side)
// through these two, so "nan" is the one text for it everywhere.
#pragma once

#include <string>

// num / den, or NaN when den is 0 (0/0 and x/0 are undefined statistics).
double quotient(double num, double den);

// The statistic formatted with fmt ("%f" by default; "%lf" prints the same),
// or "nan" when it is NaN.
std::string statistic_text(double v, const char* fmt = "%f");
