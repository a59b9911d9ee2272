// Helpers of the difference tools' program tests: raw PGM fixtures, the
// numbers of a statistics text, shell commands of the Netpbm oracles, a
// marked copy of a bundled image.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace diff_test {

// A raw PGM with 8-bit samples.
inline std::string pgm(int cols, int rows, const std::vector<int>& samples, int maxval = 255)
{
    std::string s = "P5\n" + std::to_string(cols) + " " + std::to_string(rows) + "\n" +
                    std::to_string(maxval) + "\n";
    for (int v : samples)
        s.push_back(static_cast<char>(v));
    return s;
}

// The same image with every sample v.
inline std::string flat_pgm(int cols, int rows, int v)
{
    return pgm(cols, rows, std::vector<int>(static_cast<std::size_t>(cols) * rows, v));
}

// The samples of a raw 8-bit PGM that our tools wrote ("P5\n%d %d\n%d\n").
inline std::vector<int> pgm_samples(const std::string& bytes, int& cols, int& rows)
{
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    in >> magic >> cols >> rows >> maxval;
    in.get();
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    std::vector<int> v;
    for (std::size_t i = start; i < bytes.size(); ++i)
        v.push_back(static_cast<unsigned char>(bytes[i]));
    return v;
}

inline std::string shell_output(const std::string& cmd)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p)
        return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p.get())) > 0)
        out.append(buf, n);
    return out;
}

// The number after "<key>: " on the line that starts with it (NaN if none).
inline double stat_value(const std::string& text, const std::string& key)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ": ", 0) == 0)
            return std::strtod(line.c_str() + key.size() + 2, nullptr);
    return std::nan("");
}

// camera.pgm marked by ki_embed with a seeded signature (the default bank
// and method), written into the folder; returns its path.
inline std::string marked_camera(const scratch_dir& dir)
{
    const std::string filter = tool_path("filter.dat");
    const std::string sig = dir.file("camera.kisg");
    const std::string marked = dir.file("camera_marked.pgm");
    const tool_result s = run_tool("ki_sig_gen", {"-S", "7", "-n", "1000", "-F", filter, "-o", sig});
    EXPECT_EQ(s.status, 0) << s.err;
    const tool_result e =
        run_tool("ki_embed", {"-s", sig, "-F", filter, "-o", marked, data_path("images/camera.pgm")});
    EXPECT_EQ(e.status, 0) << e.err;
    return marked;
}

// pnmpsnr's PSNR of two images, two decimals ("inf" when identical).
inline std::string pnmpsnr(const std::string& a, const std::string& b)
{
    const std::string out = shell_output("pnmpsnr -machine " + a + " " + b + " 2>/dev/null");
    return out.substr(0, out.find_first_of(" \n"));
}

inline std::string two_decimals(double v)
{
    char s[32];
    std::snprintf(s, sizeof s, "%.2f", v);
    return s;
}

// A refusal: arguments, the whole standard error, status 1, nothing out.
struct refusal {
    const char* what;
    std::vector<std::string> args;
    std::string err;
    std::string input = "";  // standard input
};

inline void PrintTo(const refusal& r, std::ostream* os) { *os << r.what; }

}  // namespace diff_test
