// haar_fct_detect: prints, for every key from 1 to 1000, the response of the
// four Haar bands of the image on standard input to that key's watermark,
// and their mean.
#include <cstdio>
#include <vector>

#include "cosine_frame.h"
#include "haar_split.h"

int main(int argc, char** argv)
{
    cosine_program_init(&argc, argv);
    const haar_options opt = parse_haar_options(argc, argv, tool_role::detector);

    int N = 0;
    const int_matrix image = read_square_image(N, tool_role::detector);
    const haar_bands bands = split_image(image_as_doubles(image, N), N);
    const int n = bands.n;
    double_vector coefficients[4];
    for (int b = 0; b < 4; ++b)
        coefficients[b] = band_coefficients(bands.band[b], n);
    require_diagonal_walk(n, opt.band_skip, opt.band_count);
    require_diagonal_walk(n, opt.avg_skip, opt.avg_count);

    // The three detail bands share one walk, so their deviates are drawn once.
    const std::vector<double> details[] = {
        diagonal_run(coefficients[0], n, opt.band_skip, opt.band_count),
        diagonal_run(coefficients[1], n, opt.band_skip, opt.band_count),
        diagonal_run(coefficients[2], n, opt.band_skip, opt.band_count)};
    const std::vector<double> average = diagonal_run(coefficients[average_band], n, opt.avg_skip, opt.avg_count);
    const std::vector<double> r = key_responses({details[0].data(), details[1].data(), details[2].data()},
                                                details[0].size(), opt.band_count);
    const std::vector<double> r4 = key_responses({average.data()}, average.size(), opt.avg_count);
    for (long k = 1; k <= detector_keys; ++k) {
        const double* const d = r.data() + 3 * (k - 1);
        const double a = r4[static_cast<std::size_t>(k - 1)];
        std::printf("%ld\t%f\t%f\t%f\t%f\t%f\n", k, d[0], d[1], d[2], a, (d[0] + d[1] + d[2] + a) * 0.25);
    }
    return finish_run();
}
