// Small builders shared by the wavelet library tests.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "wavelet.h"

// A width x height image holding the given samples in row order (the rest 0).
inline double_image_ptr image_of(int width, int height, std::initializer_list<double> samples = {})
{
    double_image_ptr image = new_double_image(width, height);
    std::size_t i = 0;
    for (const double v : samples)
        image->data[i++] = v;
    return image;
}

// A filter with taps h[start] .. h[start + taps - 1].
inline wavelet_filter filter_of(int start, std::vector<double> taps, int position = 0)
{
    wavelet_filter f;
    f.length = static_cast<int>(taps.size());
    f.start = start;
    f.end = start + f.length - 1;
    f.taps = std::move(taps);
    f.position = position;
    return f;
}

inline std::string filter_file_path()
{
    return PGM_WATERMARK_FILTER_FILE;
}

// The toolkit's filter.dat, read once.
inline const filter_bank_list& toolkit_banks()
{
    static const std::unique_ptr<filter_bank_list> list = read_filter_file(filter_file_path().c_str());
    return *list;
}

// The same bank for every level, as the transforms take their banks.
inline std::vector<const filter_bank*> per_level(const filter_bank& bank, int levels = 12)
{
    return std::vector<const filter_bank*>(static_cast<std::size_t>(levels) + 1, &bank);
}

// Bank `bank` of filter.dat for every level.
inline std::vector<const filter_bank*> per_level(int bank, int levels = 12)
{
    return per_level(*toolkit_banks().banks[static_cast<std::size_t>(bank)], levels);
}
