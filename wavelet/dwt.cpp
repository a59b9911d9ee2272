#include "wavelet.h"
#include "vector_clones.h"

#include <algorithm>
#include <cstdio>
#include <new>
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
    std::unique_ptr<filter_bank> installed;  // a generated bank in use, until init_dwt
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

// The row conversions run once per sample in and out of the transform:
// compiled for the build's vector variants (vector_clones.h: AVX-512, AVX2,
// plain x86-64 or one of them), whose loops GCC vectorises with whole
// registers without help; every variant converts each sample
// alone, exactly, so all give the same values.

// A reconstructed sample as a gray value: rounded half up and clipped to
// 0 .. 255 in double before the conversion (NaN gives 0).
// Written without branches so that a row of samples converts in vector steps.
gray round_and_clip(double r)
{
    const double v = r + 0.5;
    const double clipped = v >= 0.0 ? (v < 256.0 ? v : 255.0) : 0.0;
    return static_cast<gray>(static_cast<int>(clipped));
}

VECTOR_CLONES void gray_from_samples(gray* row, const double* samples, int count)
{
    for (int x = 0; x < count; ++x)
        row[x] = round_and_clip(samples[x]);
}

// Through int: gray samples are at most Netpbm's 65535, and the signed
// conversion, unlike the unsigned one, runs in vector steps.
template <typename Sample>
VECTOR_CLONES void samples_from_row(double* out, const Sample* row, int count)
{
    for (int x = 0; x < count; ++x)
        out[x] = static_cast<int>(row[x]);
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
    state.installed.reset();
    state.method = method;
    state.width = width;
    state.height = height;
    return 0;
}

int install_filter_bank(std::unique_ptr<filter_bank> bank)
{
    if (state.banks.empty() || !bank)
        return -1;
    std::fill(state.banks.begin(), state.banks.end(), bank.get());
    state.installed = std::move(bank);
    return 0;
}

dwt_settings_view dwt_settings()
{
    return dwt_settings_view{state.banks, state.levels, state.method, state.width, state.height};
}

node_ptr forward_dwt(const gray* const* rows)
{
    return forward_dwt(rows, {});
}

namespace {

// The decomposition of integer sample rows, each converted to doubles as
// the transform asks for it: no double copy of the image.
template <typename Sample>
node_ptr decompose_rows(const Sample* const* rows, const std::function<void()>& rows_read,
                        const detail_row_sink& detail_rows = {})
{
    std::vector<double> line;
    try {
        line.resize(static_cast<std::size_t>(std::max(state.width, 0)));
    } catch (const std::bad_alloc&) {
        print_error(error_text(wavelet_error_memory));
        return nullptr;
    }
    const line_source source = [&](int y) {
        samples_from_row(line.data(), rows[y], state.width);
        return line.data();
    };
    return wavelet_decompose(state.width, state.height, source, state.levels, state.banks,
                             state.method, rows_read, detail_rows);
}

} // namespace

node_ptr forward_dwt(const gray* const* rows, const std::function<void()>& rows_read)
{
    return decompose_rows(rows, rows_read);
}

node_ptr forward_dwt(const unsigned char* const* rows, const std::function<void()>& rows_read,
                     const detail_row_sink& detail_rows)
{
    return decompose_rows(rows, rows_read, detail_rows);
}

namespace {

// The reconstruction as gray rows: row y is converted into target(y), then
// handed to `done` when one is given; rows and columns the reconstruction
// does not cover become 0. 1, or 0 before any row when it fails.
int reconstruct_gray(const wavelet_node* root, const std::function<gray*(int y)>& target,
                     const gray_row_sink& done)
{
    // The synthesis kernel follows the analysis kernel (no overflow for large methods).
    const int synthesis = state.method < kernel_count ? state.method + 1 : -1;
    int written = 0;
    const row_sink to_gray = [&](int y, const double* samples, int width) {
        if (y >= state.height)
            return;
        gray* row = target(y);
        const int covered = std::clamp(width, 0, state.width);
        gray_from_samples(row, samples, covered);
        std::fill(row + covered, row + state.width, gray{0});
        if (done)
            done(y, row);
        written = y + 1;
    };
    if (!wavelet_reconstruct(root, state.banks, synthesis, to_gray))
        return 0;
    for (int y = written; y < state.height; ++y) {
        gray* row = target(y);
        std::fill(row, row + state.width, gray{0});
        if (done)
            done(y, row);
    }
    return 1;
}

} // namespace

int inverse_dwt(const wavelet_node* root, const gray_row_sink& sink)
{
    std::vector<gray> row;
    try {
        row.resize(static_cast<std::size_t>(std::max(state.width, 0)));
    } catch (const std::bad_alloc&) {
        print_error(error_text(wavelet_error_memory));
        return 0;
    }
    return reconstruct_gray(root, [&row](int) { return row.data(); }, sink);
}

void inverse_dwt(const wavelet_node* root, gray* const* rows)
{
    // Reconstructed rows go straight into the gray rows; all become 0 when
    // the reconstruction fails.
    if (!reconstruct_gray(root, [rows](int y) { return rows[y]; }, {}))
        for (int y = 0; y < state.height; ++y)
            std::fill(rows[y], rows[y] + state.width, gray{0});
}
