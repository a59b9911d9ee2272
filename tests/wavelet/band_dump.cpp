// Test helper: one decomposition level of an image with one bank of a
// filter definition file, written for the PyWavelets comparison.
//   wavelet_band_dump FILTER_FILE BANK METHOD IMAGE.pgm
// Writes LL, LH, HL, HH, each as width and height (int32) followed by the
// samples (float64, row order), on standard output.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "wavelet.h"

namespace {

bool write_band(const double_image& band)
{
    const std::int32_t size[2] = {band.width, band.height};
    return std::fwrite(size, sizeof size[0], 2, stdout) == 2 &&
           std::fwrite(band.data.data(), sizeof(double), band.data.size(), stdout) == band.data.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FILTER_FILE BANK METHOD IMAGE.pgm\n", argv[0]);
        return 1;
    }
    const auto list = read_filter_file(argv[1]);
    const int number = std::atoi(argv[2]);
    const double_image_ptr image = read_pgm_double(argv[4]);
    if (!list || number < 0 || number >= list->count() || !image)
        return 1;
    const filter_bank* bank = list->banks[static_cast<std::size_t>(number)].get();
    const filter_bank* banks[] = {bank, bank};
    const node_ptr tree = wavelet_decompose(*image, 1, banks, std::atoi(argv[3]));
    if (!tree || !tree->next)
        return 1;
    const bool written = write_band(*tree->next->band) && write_band(*tree->lh->band) &&
                         write_band(*tree->hl->band) && write_band(*tree->hh->band);
    return written && std::fclose(stdout) == 0 ? 0 : 1;
}
