// Undefined statistics as NaN, printed as "nan" (see statistic.h).
#include "statistic.h"

#include <cmath>
#include <cstdio>
#include <limits>

double quotient(double num, double den)
{
    if (den == 0 || std::isnan(den) || std::isnan(num))
        return std::numeric_limits<double>::quiet_NaN();
    return num / den;
}

std::string statistic_text(double v, const char* fmt)
{
    if (std::isnan(v))
        return "nan";
    char buf[512];  // "%f" of the largest double has 316 characters
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}
