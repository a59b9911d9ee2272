// ki_extract: recovers the KI watermark values from a marked image with the
// help of its original, (r - o) / (a * o) at every coefficient the embedder
// marked, and writes them as a KIWM file.
#include <cmath>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "diag.h"
#include "ki_method.h"
#include "wavelet_frame.h"

namespace {

const char* const usage_lines[] = {
    "usage: %s [-a n] [-A n] [-e n] [-f n] [-F file] [-h] [-l n] [-o file] [-v n] -s file -i file "
    "file\n\n",
    "\t-a n\t\talpha factor for detail subband\n",
    "\t-A n\t\talpha factor for approximation image\n",
    "\t-e n\t\twavelet filtering method\n",
    "\t-f n\t\tfilter number\n",
    "\t-F file\t\tfilter definition file\n",
    "\t-h\t\tprint usage\n",
    "\t-i file\t\toriginal image file\n",
    "\t-l n\t\tdecomposition level\n",
    "\t-o file\t\tfile for extracted watermark\n",
    "\t-s file\t\toriginal signature file\n",
    "\t-v n\t\tverbosity level\n",
};

const wavelet_tool ki_extract_tool = {
    .optstring = "a:A:e:f:F:h?i:l:o:s:v:",
    .usage = usage_lines,
    .magic = "KISG",
    .takes_original = true,
    .binary_output = false,
};

// The extracted values, grown as the bands give them (after both trees are
// made, so mostly into memory the transform has freed) rather than sized
// for every coefficient up front: a large page backing the heap would be
// faulted in whole for the few values at its start. No band scan visits
// more than `limit` coefficients, one per sample of the image.
struct value_buffer {
    std::vector<double> values;
    std::size_t limit = 0;
};

value_buffer value_room(const byte_image& image)
{
    return {{}, static_cast<std::size_t>(image.cols()) * static_cast<std::size_t>(image.rows())};
}

void ki_extract_subband(const wavelet_node* orig, const wavelet_node* recv, int type, double a,
                        value_buffer& out, double t, int verbosity)
{
    const double_image& o = *orig->band;
    const double_image& r = *recv->band;
    const std::vector<std::size_t> positions = significant_positions(o, t);
    if (positions.size() > out.limit - out.values.size())
        fail("more coefficients than the image has samples\n");  // a tree larger than the image
    try {
        out.values.reserve(out.values.size() + positions.size());
    } catch (const std::bad_alloc&) {
        fail("malloc() failed\n\n");
    }
    for (const std::size_t i : positions) {
        const double oc = o.data[i];
        out.values.push_back((r.data[i] - oc) / (a * oc));
    }
    if (verbosity >= 6)
        std::fprintf(stderr, "%s: extracted %s%d, size %d x %d; %zu coeffs. total\n",
                     program_name(), subband_name(type), orig->level, o.width, o.height,
                     out.values.size());
}

// Walks both trees in step; thresholds come from the original only.
void extract_tree(wavelet_node* orig_root, wavelet_node* recv_root, const ki_params& sig,
                  value_buffer& out, int verbosity)
{
    const auto [o, r] = for_each_detail_level(
        orig_root, recv_root, [&](wavelet_node* o_level, wavelet_node* r_level, int level) {
            const ki_level l = ki_level_start(o_level, level, sig.alpha, verbosity);
            for_each_band(o_level, r_level, [&](wavelet_node* ob, wavelet_node* rb, int type) {
                ki_extract_subband(ob, rb, type, l.alpha, out, l.threshold, verbosity);
            });
        });
    const double t = ki_threshold(subband_max_abs(o, verbosity), verbosity);
    ki_extract_subband(o, r, band_ll, sig.alpha_approx, out, t, verbosity);
}

}  // namespace

int main(int argc, char** argv)
{
    wavelet_run run = start_wavelet_tool(argc, argv, ki_extract_tool);
    const ki_params sig = read_ki_signature(run, false);
    read_images(run);
    check_level(run, sig.level);
    setup_transform(run, ki_setup(sig));
    value_buffer values = value_room(run.image);
    // The extractor needs the trees only: each image's rows go as soon as
    // the transform has read them.
    node_ptr received = decompose(std::move(run.image), sig.level);
    node_ptr original = decompose(std::move(run.original_image), sig.level);

    extract_tree(original.get(), received.get(), sig, values, run.options.verbosity);
    write_value_watermark(run.out, "KIWM", values.values.data(), static_cast<int>(values.values.size()));
    return finish_wavelet_tool(run);
}
