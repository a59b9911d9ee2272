// ki_extract: recovers the KI watermark values from a marked image with the
// help of its original, (r - o) / (a * o) at every coefficient the embedder
// marked, and writes them as a KIWM file.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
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

// What the extraction takes from the original's tree for one band: the
// original's coefficients at the band's significant positions (scan order;
// the positions themselves are the band's picks) and the band's strength.
struct extraction_band {
    std::vector<double> original;
    double alpha = 0.0;
};

// The bands of the extraction in the order of the output, finest level
// first, LH, HL and HH of each, then LL, and their picks (the same order)
// for the received image.
struct ki_plan {
    tree_picks picks;
    std::vector<extraction_band> bands;
    std::size_t total = 0;  // coefficients over all bands
    std::size_t limit = 0;  // at most one per sample of the image
};

void plan_band(const wavelet_node* orig, int type, double a, double t, picked_band& picks,
               ki_plan& plan, int verbosity)
{
    const double_image& o = *orig->band;
    std::vector<std::size_t> positions = significant_positions(o, t);
    if (positions.size() > plan.limit - plan.total)
        fail("more coefficients than the image has samples\n");  // a tree larger than the image
    extraction_band b{{}, a};
    reserve_values(b.original, positions.size());
    for (const std::size_t i : positions)
        b.original.push_back(o.data[i]);
    plan.total += positions.size();
    picks.at = std::move(positions);
    plan.bands.push_back(std::move(b));
    if (verbosity >= 6)
        std::fprintf(stderr, "%s: extracted %s%d, size %d x %d; %zu coeffs. total\n",
                     program_name(), subband_name(type), orig->level, o.width, o.height,
                     plan.total);
}

// Walks the original's tree; thresholds come from the original only.
ki_plan plan_extraction(wavelet_node* orig_root, const ki_params& sig, std::size_t limit,
                        int verbosity)
{
    ki_plan plan;
    plan.limit = limit;
    plan.picks.detail.resize(static_cast<std::size_t>(tree_levels(orig_root)));
    plan.bands.reserve(3 * plan.picks.detail.size() + 1);
    const wavelet_node* o = for_each_detail_level(orig_root, [&](wavelet_node* o_level, int level) {
        const ki_level l = ki_level_start(o_level, level, sig.alpha, verbosity);
        std::array<picked_band, 3>& picks = plan.picks.detail[static_cast<std::size_t>(level - 1)];
        int k = 0;
        for_each_band(o_level, [&](wavelet_node* ob, int type) {
            plan_band(ob, type, l.alpha, l.threshold, picks[static_cast<std::size_t>(k++)], plan,
                      verbosity);
        });
    });
    const double t = ki_threshold(subband_max_abs(o, verbosity), verbosity);
    plan_band(o, band_ll, sig.alpha_approx, t, plan.picks.ll, plan, verbosity);
    return plan;
}

// (r - o) / (a * o) at every planned coefficient, in the plan's order.
std::vector<double> extracted_values(const ki_plan& plan)
{
    std::vector<double> values;
    values.reserve(plan.total);
    std::size_t n = 0;
    const auto add = [&](const picked_band& received) {
        const extraction_band& b = plan.bands[n++];
        for (std::size_t k = 0; k < b.original.size(); ++k) {
            const double oc = b.original[k];
            values.push_back((received.values[k] - oc) / (b.alpha * oc));
        }
    };
    for (const std::array<picked_band, 3>& level : plan.picks.detail)
        for (const picked_band& band : level)
            add(band);
    add(plan.picks.ll);
    return values;
}

}  // namespace

int main(int argc, char** argv)
{
    wavelet_run run = start_wavelet_tool(argc, argv, ki_extract_tool);
    const ki_params sig = read_ki_signature(run, false);
    read_images(run);
    check_level(run, sig.level);
    setup_transform(run, ki_setup(sig));
    const std::size_t samples =
        static_cast<std::size_t>(run.image.cols()) * static_cast<std::size_t>(run.image.rows());
    // The original's tree gives the positions and goes before the received
    // image is decomposed, which keeps only the coefficients there.
    ki_plan plan;
    {
        node_ptr original = decompose(std::move(run.original_image), sig.level);
        plan = plan_extraction(original.get(), sig, samples, run.options.verbosity);
    }
    pick_coefficients(std::move(run.image), plan.picks);
    const std::vector<double> values = extracted_values(plan);
    begin_output(run);
    write_value_watermark(run.out, "KIWM", values.data(), static_cast<int>(values.size()));
    return finish_wavelet_tool(run);
}
