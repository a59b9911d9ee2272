/*
 * Maps numeric error codes to fixed string literals and writes a given text to standard error; the
 * two steps are independent, and callers join them by passing the result of the first to the
 * second.
 */
#include "error.h"

#include <cstdio>

const char* error_text(int code)
{
    switch (code) {
    case 1:
        return "Sorry, this is not implemented yet. ";
    case 2:
        return "Sorry, an internal assertion was violated.\nThis action can not be completed. :-(";
    case 3:
        return "Sorry, there is not enough memory";
    case 4:
        return "Some limitation of the program exceeded";
    case 5:
        return "Could not open file";
    case 6:
        return "Could not create file";
    case 8:
        return "Could not close file";
    case 13:
        return "Sorry, an internal error occured.\nThis action can not be completed. :-(";
    default:
        return "Sorry, but an unknown error ocurred.\nThis action can not be completed. :-(";
    }
}

void print_error(const char* text)
{
    // Passed as an argument rather than as the format, so a percent sign prints unchanged.
    std::fprintf(stderr, "%s\n", text);
}
