// What the DG embedder and detector share: the DGSG header read over the
// run's options, the per-band casting and measuring, and the DGWM writer.
//
// Both programs tie the coefficient at position i of a band, its place in
// the band's row-major storage (i = y * W + x, every position, no border
// margin), to the watermark value w[i mod n]. The embedder casts every
// coefficient whose magnitude exceeds the casting threshold; the detector
// measures the coefficients whose signed value exceeds the detection
// threshold, so a negative coefficient never counts there.
#pragma once

#include <cstdio>
#include <span>

#include "sigfile.h"
#include "wavelet.h"
#include "wavelet_frame.h"

// Levels the embedder always decomposes and marks, whatever the signature's
// decomposition levels field says.
constexpr int dg_embed_levels = 3;

// Which program reads the header: each puts -t into its own threshold.
enum class dg_role { embedder, detector };

// Reads the DGSG header over the run's options (each field while its option
// left it unset; n always, replacing -n) and the n watermark values; -t
// fills the casting threshold of the embedder or the detection threshold of
// the detector, and each program uses only its own. Refuses n outside
// 1 .. 32000, with the wavelet setting the program will use what
// check_header_setting refuses, the levels and alpha as -l and -a refuse
// them (in the embedder too, where the levels have no other effect), and
// the program's own threshold as -t refuses it.
dg_params read_dg_signature(wavelet_run& run, dg_role role);

// The wavelet setting of the signature with `levels` decomposition levels.
wavelet_setting dg_setup(const dg_params& p, int levels);

// Casts one band: every c with |c| > t (strict) becomes
// c + alpha * |c| * w[i mod n], a change with the sign of w[i mod n].
void dg_cast_subband(double_image& band, std::span<const double> w, double alpha, double t);

// Statistics of one band over the coefficients with c > t (strict, signed).
struct dg_band_stats {
    int count = 0;           // M
    double corr = 0.0;       // z: sum of c * w[i mod n]
    double magnitude = 0.0;  // S: sum of |c|
};

dg_band_stats dg_detect_subband(const double_image& band, std::span<const double> w, double t);

// DGWM file: "DGWM", the levels L ("%d"), alpha ("%f"), then one line
// "%d %f %f" (M, z, S) per detail band, finest level first, LH, HL, HH.
void write_dg_watermark_header(std::FILE* out, int levels, double alpha);
void write_dg_band(std::FILE* out, const dg_band_stats& s);
