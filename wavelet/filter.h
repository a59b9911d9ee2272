// Filter banks and the filter definition file reader.
//
// A wavelet_filter holds taps h[start] .. h[end] (taps[k] is h[start + k]).
// A filter_bank holds two (orthogonal) or four filters in slots 0 analysis
// high, 1 analysis low, 2 synthesis high, 3 synthesis low; an orthogonal bank
// synthesises with slots 1 and 0 as well.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

struct wavelet_filter {
    int symmetry = 0;  // 0 nosymm, 1 symm, 2 antisymm (recorded, not used)
    int position = 0;  // 1 for slots 0 and 2: reflection rule of the symmetric synthesis
    std::vector<double> taps;
    int start = 0;
    int end = 0;
    int length = 0;
};

constexpr int bank_orthogonal = 0;
constexpr int bank_biorthogonal = 1;
constexpr int bank_other = 2;

struct filter_bank {
    int type = bank_orthogonal;
    std::array<wavelet_filter, 4> filter;  // slots 0 .. 3; 2 and 3 empty when orthogonal
    std::string name;
};

struct filter_bank_list {
    std::vector<std::unique_ptr<filter_bank>> banks;  // file order; bank k is the (k+1)-th
    int count() const { return static_cast<int>(banks.size()); }
};

// Largest |Start| or |End| the reader accepts, so index arithmetic stays in range.
constexpr int max_filter_index = 1 << 20;

// Parses a filter definition file; none when it cannot be opened or read,
// breaks the grammar or holds a NUL byte (the caller reports). Prints nothing.
std::unique_ptr<filter_bank_list> read_filter_file(const char* path);

// A filter of n zeroed taps (n < 0 counts as 0), start 0, end 0.
wavelet_filter new_filter(int n);

// Energy-weighted mean index of the taps; 0.0 for no filter or no energy.
double filter_energy_centre(const wavelet_filter* filter);
