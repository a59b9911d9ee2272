// Line-by-line views of the texts the programs write and read: signature
// files edited line by line, progress and statistics lines.
#pragma once

#include <string>
#include <vector>

// The lines of a text, without their newlines.
std::vector<std::string> lines_of(const std::string& text);
// The lines joined again, each with its newline.
std::string joined(const std::vector<std::string>& lines);
// The text with line number `line` (1 is the first) replaced by `value`;
// a line the text does not have fails the current test.
std::string with_line(const std::string& text, int line, const std::string& value);
// The number after "<key>: " on the first line that starts with it (NaN if
// no line does): "MSE" of "MSE: 5.333333".
double stat_value(const std::string& text, const std::string& key);
