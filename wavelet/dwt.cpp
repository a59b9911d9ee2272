#include "wavelet.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Largest level count the per-level bank array serves; the decomposition
// caps far lower for any image an int can size.
constexpr int max_levels = 31;

// Set-up of the transform for the run; the next init_dwt replaces it.
struct dwt_state {
    std::string file_name;  // filter definition file last requested
    // Every list loaded so far: banks in use may still point into an older one.
    std::vector<std::unique_ptr<filter_bank_list>> loaded;
    const filter_bank_list* list = nullptr;  // list of the remembered name
    std::vector<const filter_bank*> banks;   // levels + 1 entries
    int levels = 0;
    int method = 0;
    int width = 0;
    int height = 0;
};

dwt_state state;

int refuse(const std::string& name)
{
    std::fprintf(stderr, "init_dwt(): unable to open filter definition file %s\n", name.c_str());
    return -1;
}

// A reconstructed sample as a gray value: rounded half up and clipped to
// 0 .. 255 in double before the conversion (NaN gives 0).
gray clip_sample(double r)
{
    const double v = r + 0.5;
    if (!(v >= 0.0))
        return 0;
    if (v >= 256.0)
        return 255;
    return static_cast<gray>(static_cast<int>(v));
}

} // namespace

int init_dwt(int width, int height, const char* filter_file, int filter_number, int levels,
             int method)
{
    const std::string name = filter_file ? filter_file : default_filter_file;
    if (name != state.file_name) {
        state.file_name = name;
        state.list = nullptr;
        std::unique_ptr<filter_bank_list> list = read_filter_file(name.c_str());
        if (!list)
            return refuse(name);
        state.list = list.get();
        state.loaded.push_back(std::move(list));
    }
    if (!state.list || filter_number < 0 || filter_number >= state.list->count())
        return refuse(name);

    const int kept_levels = std::clamp(levels, 0, max_levels);
    state.levels = kept_levels;
    state.banks.assign(static_cast<std::size_t>(kept_levels) + 1,
                       state.list->banks[static_cast<std::size_t>(filter_number)].get());
    state.method = method;
    state.width = width;
    state.height = height;
    return 0;
}

node_ptr forward_dwt(const gray* const* rows)
{
    double_image_ptr image = new_double_image(state.width, state.height);
    if (!image)
        return nullptr;
    for (int y = 0; y < state.height; ++y) {
        const gray* row = rows[y];
        double* samples = image->data.data() + static_cast<std::size_t>(y) * state.width;
        for (int x = 0; x < state.width; ++x)
            samples[x] = row[x];
    }
    return wavelet_decompose(std::move(image), state.levels, state.banks, state.method);
}

void inverse_dwt(const wavelet_node* root, gray* const* rows)
{
    // The synthesis kernel follows the analysis kernel (no overflow for large methods).
    const int synthesis = state.method < kernel_count ? state.method + 1 : -1;
    const double_image_ptr r = wavelet_reconstruct(root, state.banks, synthesis);
    for (int y = 0; y < state.height; ++y) {
        gray* row = rows[y];
        const bool row_inside = r && y < r->height;
        const double* samples =
            row_inside ? r->data.data() + static_cast<std::size_t>(y) * r->width : nullptr;
        for (int x = 0; x < state.width; ++x)
            row[x] = row_inside && x < r->width ? clip_sample(samples[x]) : 0;
    }
}
