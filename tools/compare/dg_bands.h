// The DGWM file of dg_compare and the report it gives.
//
// The file: the magic line "DGWM", the level count L (below 0 refused), a
// line holding alpha alone, then 3L band lines, each the coefficient count
// M, the correlation sum z and the magnitude sum S. A band detects the
// watermark when z > alpha * S; a band with M = 0 leaves the band total.
// Reals that are NaN or infinite, numbers beyond an int, a line holding
// more or fewer numbers and a file that ends first refuse the file.
#pragma once

#include <string>

#include "compare_frame.h"

// Reads the watermark file of the run and returns the report: with -v n > 0
// and without -C a line "%f %f" per band (z/M and alpha S/M, "0.0 0.0" for
// M = 0), without -C "%lld/%lld, diff %f" (detecting bands, band total, the
// summed (z - alpha S)/M), then the fraction of detecting bands. Every
// refusal ends the run before anything is returned.
std::string dg_report(compare_run& run);
