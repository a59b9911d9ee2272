// zh_extract: recovers the ZH watermark values of every decomposition level
// from a marked image with the help of its original, (R / O - 1) / alpha at
// the coefficients the embedder marked, and writes them as a ZHWM file, one
// block per level of the deepest decomposition the image allows.
#include <algorithm>
#include <cstdio>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "diag.h"
#include "wavelet_frame.h"
#include "zh_method.h"

namespace {

// -b is listed although no such option exists.
const char* const usage_lines[] = {
    "usage: %s [-a n] [-e n] [-f n] [-F file] [-h] [-l n] [-o file] [-v n] -s file -i file file\n\n",
    "\t-a n\t\talpha factor\n",
    "\t-b n\t\tbeta factor\n",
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

const wavelet_tool zh_extract_tool = {
    .optstring = "a:e:f:F:h?i:l:o:s:v:",
    .usage = usage_lines,
    .magic = "ZHSG",
    .takes_original = true,
    .binary_output = false,
};

// The most values of a level: min(n, 3 x count), and the first level's
// bands are the largest, so a huge n from the file costs no memory.
std::size_t value_capacity(const wavelet_node* root, int n)
{
    return n > 0 && root->next
               ? std::min(static_cast<std::size_t>(n), 3 * root->lh->band->data.size())
               : 0;
}

// The original's side of every level, finest first; `picks` holds the
// marks' positions for the received image (the LL band carries none).
struct zh_plan {
    tree_picks picks;
    std::vector<zh_level_plan> levels;
};

zh_plan plan_extraction(wavelet_node* original, int n)
{
    zh_plan plan;
    const std::size_t capacity = value_capacity(original, n);
    plan.picks.detail.resize(static_cast<std::size_t>(tree_levels(original)));
    for_each_detail_level(original, [&](wavelet_node* o, int level) {
        std::vector<std::size_t> at[3];
        plan.levels.push_back(zh_plan_level(o, n, capacity, at));
        std::array<picked_band, 3>& picks = plan.picks.detail[static_cast<std::size_t>(level - 1)];
        for (std::size_t b = 0; b < 3; ++b)
            picks[b].at = std::move(at[b]);
    });
    return plan;
}

}  // namespace

int main(int argc, char** argv)
{
    wavelet_run run = start_wavelet_tool(argc, argv, zh_extract_tool);
    const zh_params sig = read_zh_signature(run, false);
    read_images(run);
    // both images go to the deepest level the size allows, whatever L is
    wavelet_setting setting = setting_of(sig);
    setting.level = check_level(run, sig.level);
    setup_transform(run, setting);
    // The original's tree gives the marks and goes before the received
    // image is decomposed, which keeps only the coefficients there.
    zh_plan plan;
    {
        node_ptr original = decompose(std::move(run.original_image), setting.level);
        plan = plan_extraction(original.get(), sig.n);
    }
    pick_coefficients(std::move(run.image), plan.picks);

    begin_output(run);
    std::fprintf(run.out, "ZHWM\n%d\n%d\n", sig.n, sig.level);
    std::vector<double> values;
    for (std::size_t l = 0; l < plan.levels.size(); ++l) {
        const std::array<picked_band, 3>& picks = plan.picks.detail[l];
        const double* const r[3] = {picks[0].values.data(), picks[1].values.data(),
                                    picks[2].values.data()};
        const int u = zh_plan_values(plan.levels[l], sig.alpha, r, values);
        write_value_block(run.out, values.data(), u);
    }
    return finish_wavelet_tool(run);
}
