/*
 * Splits texts into lines, edits one by number and looks up numbers by key. The edits and look-ups
 * both go through lines_of().
 */
#include "texts.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

std::string with_line(const std::string& text, int line, const std::string& value)
{
    std::vector<std::string> l = lines_of(text);
    if (line < 1 || static_cast<std::size_t>(line) > l.size()) {
        ADD_FAILURE() << "no line " << line << " in a text of " << l.size() << " lines";
        return text;
    }
    l[static_cast<std::size_t>(line - 1)] = value;
    // Each line gets a newline, even a last one that had none.
    return joined(l);
}

double stat_value(const std::string& text, const std::string& key)
{
    for (const std::string& line : lines_of(text))
        if (line.rfind(key + ": ", 0) == 0)
            return std::strtod(line.c_str() + key.size() + 2, nullptr);
    return std::nan("");
}
