// Shell commands of the program tests: Netpbm's tools as attacks (JPEG
// round trips, crops) and as oracles (pnmpsnr).
#pragma once

#include <string>

// The status std::system gives for the command.
int run_shell(const std::string& cmd);
// What the command writes on standard output ("" when it cannot start).
std::string shell_output(const std::string& cmd);

// `in` compressed to JPEG at `quality` and decoded again (pnmtojpeg |
// jpegtopnm) into `out`; a failed run fails the current test. Returns `out`.
std::string jpeg_copy(const std::string& in, int quality, const std::string& out);
// The top-left w x h samples of `in` (pamcut) into `out`; a failed run
// fails the current test. Returns `out`.
std::string crop_copy(const std::string& in, int w, int h, const std::string& out);

// pnmpsnr's PSNR of two images as it prints it: two decimals, "inf" when
// they are equal.
std::string pnmpsnr(const std::string& a, const std::string& b);
// "%.2f" of v, to set against pnmpsnr.
std::string two_decimals(double v);
