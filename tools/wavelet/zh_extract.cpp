// zh_extract: recovers the ZH watermark values of every decomposition level
// from a marked image with the help of its original, (R / O - 1) / alpha at
// the coefficients the embedder marked, and writes them as a ZHWM file, one
// block per level of the deepest decomposition the image allows.
#include <algorithm>
#include <cstdio>
#include <exception>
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

// The value array of every level: a level yields at most min(n, 3 x count)
// values, and the first level's bands are the largest, so a huge n from the
// file costs no memory.
struct level_values {
    std::vector<double> values;
    std::size_t capacity = 0;
};

level_values allocate_values(const wavelet_node* root, int n)
{
    level_values v;
    if (n > 0 && root->next)
        v.capacity = std::min(static_cast<std::size_t>(n), 3 * root->lh->band->data.size());
    try {
        v.values.reserve(v.capacity);
    } catch (const std::exception&) {
        fail("malloc() failed\n\n");
    }
    return v;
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
    node_ptr received = decompose(std::move(run.image), setting.level);
    node_ptr original = decompose(std::move(run.original_image), setting.level);
    level_values out = allocate_values(original.get(), sig.n);

    begin_output(run);
    std::fprintf(run.out, "ZHWM\n%d\n%d\n", sig.n, sig.level);
    for_each_detail_level(received.get(), original.get(), [&](wavelet_node* r, wavelet_node* o, int) {
        const int u = zh_extract_level(r, o, sig.alpha, sig.n, out.values, out.capacity);
        write_value_block(run.out, out.values.data(), u);
    });
    return finish_wavelet_tool(run);
}
