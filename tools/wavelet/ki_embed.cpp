// ki_embed: marks the significant coefficients of every wavelet band of an
// image with the real values of a KI signature, c' = c + a * c * w.
#include <cmath>
#include <cstdio>
#include <utility>

#include "diag.h"
#include "ki_method.h"
#include "wavelet_frame.h"

namespace {

const char* const usage_lines[] = {
    "usage: %s [-a n] [-A n] [-e n] [-f n] [-F n] [-h] [-l n] [-o file] [-v n] -s file file\n\n",
    "\t-a n\t\talpha factor/embedding strength for detail subbands\n",
    "\t-A n\t\talpha factor/embedding strength for approximation subband\n",
    "\t-e n\t\twavelet filtering method\n",
    "\t-f n\t\tfilter number\n",
    "\t-F file\t\tfilter definition file\n",
    "\t-h\t\tprint usage\n",
    "\t-l n\t\tdecomposition level\n",
    "\t-o file\t\toutput (watermarked) file\n",
    "\t-s file\t\tsignature to embed in input image\n",
    "\t-v n\t\tverbosity level\n",
};

const wavelet_tool ki_embed_tool = {
    .optstring = "a:A:e:f:F:h?o:l:s:v:",
    .usage = usage_lines,
    .magic = "KISG",
    .samples = sample_use::mark,
};

// Marks one band; k is the running index over the whole run.
int ki_embed_subband(wavelet_node* node, int type, double a, const ki_params& sig, double t, int k,
                     int verbosity)
{
    double_image& band = *node->band;
    // Used as a divisor below, so the signature must hold at least one value.
    const auto n = sig.values.size();
    const auto w = static_cast<std::size_t>(band.width);
    // The positions are collected before the loop changes anything, so marking one coefficient
    // cannot alter which others are chosen.
    for (const std::size_t i : significant_positions(band, t)) {
        const double c = band.data[i];
        const double v = sig.values[static_cast<std::size_t>(k) % n];
        // The change is proportional to the coefficient: c = 40, a = 0.1 and v = 1.5 give 46.
        band.data[i] = c + a * c * v;
        // The storage index is split into row i / w and column i % w.
        if (verbosity >= 9)
            std::fprintf(stderr, "%s: (%d/%d) %f: %f -> %f\n", program_name(),
                         static_cast<int>(i / w), static_cast<int>(i % w), v, c, band.data[i]);
        ++k;
    }
    if (verbosity >= 6)
        std::fprintf(stderr, "%s: watermarking %s%d, size %d x %d; embedded %d coeffs. total\n",
                     program_name(), subband_name(type), node->level, band.width, band.height, k);
    // The next band continues from this index instead of starting at the first value again; with
    // 1000 values, k = 1000 wraps to value 0.
    return k;
}

void embed_tree(wavelet_node* root, const ki_params& sig, int verbosity)
{
    int k = 0;
    wavelet_node* ll = for_each_detail_level(root, [&](wavelet_node* node, int level) {
        // The threshold comes from the largest magnitude in the level's bands, so it must be taken
        // before any of them is marked. A maximum of 100 gives 2^(6-1) = 32; alpha is halved at
        // each further level. A level of zeros gives threshold 0, and the strict test then marks
        // nothing.
        const ki_level l = ki_level_start(node, level, sig.alpha, verbosity);
        for_each_band(node, [&](wavelet_node* band, int type) {
            k = ki_embed_subband(band, type, l.alpha, sig, l.threshold, k, verbosity);
        });
    });
    // The approximation band comes last, with its own threshold and an alpha not scaled by level.
    // ki_extract visits the bands in the same order, and its output lines up with the signature
    // values only while both agree.
    const double t = ki_threshold(subband_max_abs(ll, verbosity), verbosity);
    ki_embed_subband(ll, band_ll, sig.alpha_approx, sig, t, k, verbosity);
}

}  // namespace

int main(int argc, char** argv)
{
    wavelet_run run = start_wavelet_tool(argc, argv, ki_embed_tool);
    // Passing true also loads the values and limits their number to 32000; the extractor passes
    // false.
    const ki_params sig = read_ki_signature(run, true);
    read_images(run);
    check_level(run, sig.level);
    setup_transform(run, ki_setup(sig));
    // The image is moved into the transform, so from here on the tree holds the data to work on.
    node_ptr root = decompose(std::move(run.image), sig.level);
    embed_tree(root.get(), sig, run.options.verbosity);
    write_marked_image(run, root.get());
    return finish_wavelet_tool(run);
}
