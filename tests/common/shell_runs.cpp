/*
 * Passes command lines to the shell, for their exit status or for their text, and builds the
 * Netpbm calls on these two. Paths go in unquoted, so they must hold no spaces or shell
 * characters.
 */
#include "shell_runs.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

int run_shell(const std::string& cmd) { return std::system(cmd.c_str()); }

std::string shell_output(const std::string& cmd)
{
    std::string out;
    // With pclose as its deleter the pointer closes the pipe and waits for the command on return.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p)
        return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p.get())) > 0)
        out.append(buf, n);
    return out;
}

std::string jpeg_copy(const std::string& in, int quality, const std::string& out)
{
    const std::string cmd = "pnmtojpeg -quality=" + std::to_string(quality) + " " + in +
                            " 2>/dev/null | jpegtopnm > " + out + " 2>/dev/null";
    EXPECT_EQ(run_shell(cmd), 0) << cmd;
    return out;
}

std::string crop_copy(const std::string& in, int w, int h, const std::string& out)
{
    const std::string cmd = "pamcut -left 0 -top 0 -width " + std::to_string(w) + " -height " +
                            std::to_string(h) + " " + in + " > " + out;
    EXPECT_EQ(run_shell(cmd), 0) << cmd;
    return out;
}

std::string pnmpsnr(const std::string& a, const std::string& b)
{
    const std::string out = shell_output("pnmpsnr -machine " + a + " " + b + " 2>/dev/null");
    // Keeps the first word: "34.56\n" gives "34.56". Without a space or newline the position is
    // npos and the whole text stays.
    return out.substr(0, out.find_first_of(" \n"));
}

std::string two_decimals(double v)
{
    char s[32];
    std::snprintf(s, sizeof s, "%.2f", v);
    return s;
}
