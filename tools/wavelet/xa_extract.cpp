// xa_extract: recovers the XA watermark values of every detail band from a
// marked image with the help of its original, (r - o) / (alpha * |o|^(1/1.2))
// where the original has |o| > 20, and writes them as an XAWM file, one block
// per band.
#include <array>
#include <cstddef>
#include <cstdio>
#include <utility>
#include <vector>

#include "diag.h"
#include "wavelet_frame.h"
#include "xa_method.h"

namespace {

const char* const usage_lines[] = {
    "usage: %s [-a n] [-e n] [-f n] [-F file] [-h] [-l n] [-o file] [-v n] -s file -i file file\n\n",
    "\t-a n\t\talpha factor\n",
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

const wavelet_tool xa_extract_tool = {
    .optstring = "a:e:f:F:h?i:l:o:s:v:",
    .usage = usage_lines,
    .magic = "XASG",
    .takes_original = true,
    .binary_output = false,
};

// The original's side of every band, finest level first, LH, HL and HH
// of each; `picks` holds their positions for the received image (the LL
// band carries no mark).
struct xa_plan {
    tree_picks picks;
    std::vector<xa_band_plan> bands;
};

// Walks the original's tree; at most a first-level detail band's count,
// cols x rows / 4, in any band.
xa_plan plan_extraction(wavelet_node* original, const xa_params& sig, std::size_t capacity,
                        int verbosity)
{
    xa_plan plan;
    plan.picks.detail.resize(static_cast<std::size_t>(tree_levels(original)));
    for_each_detail_level(original, [&](wavelet_node* o, int level) {
        std::array<picked_band, 3>& picks = plan.picks.detail[static_cast<std::size_t>(level - 1)];
        int k = 0;
        for_each_band(o, [&](wavelet_node* ob, int type) {
            plan.bands.push_back(xa_plan_subband(ob, type, sig.alpha,
                                                 picks[static_cast<std::size_t>(k++)].at, capacity,
                                                 verbosity));
        });
    });
    return plan;
}

// Each band's block of values, written as soon as it is made.
void write_blocks(const xa_plan& plan, std::FILE* out)
{
    std::vector<double> block;
    std::size_t n = 0;
    for (const std::array<picked_band, 3>& level : plan.picks.detail)
        for (const picked_band& band : level) {
            const int c = xa_plan_values(plan.bands[n++], band.values.data(), block);
            write_value_block(out, block.data(), c);
        }
}

}  // namespace

int main(int argc, char** argv)
{
    wavelet_run run = start_wavelet_tool(argc, argv, xa_extract_tool);
    const xa_params sig = read_xa_signature(run, false);
    read_images(run);
    check_level(run, sig.level);
    setup_transform(run, setting_of(sig));
    const std::size_t capacity =
        static_cast<std::size_t>(run.image.cols()) * static_cast<std::size_t>(run.image.rows()) / 4;
    // The original's tree gives the positions and goes before the received
    // image is decomposed, which keeps only the coefficients there.
    xa_plan plan;
    {
        node_ptr original = decompose(std::move(run.original_image), sig.level);
        plan = plan_extraction(original.get(), sig, capacity, run.options.verbosity);
    }
    pick_coefficients(std::move(run.image), plan.picks);

    begin_output(run);
    std::fprintf(run.out, "XAWM\n%d\n%d\n", sig.n, 3 * sig.level);
    write_blocks(plan, run.out);
    return finish_wavelet_tool(run);
}
