// haar_fct_detect: prints, for every key from 1 to 1000, the response of the
// four Haar bands of the image on standard input to that key's watermark,
// and their mean.
#include <cstdio>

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
    const double_vector* const details[] = {&coefficients[0], &coefficients[1], &coefficients[2]};
    for (long k = 1; k <= detector_keys; ++k) {
        double r[4];
        diagonal_responses(details, 3, n, static_cast<int>(k), opt.band_count, opt.band_skip, r);
        r[3] = band_response(coefficients[average_band], n, static_cast<int>(k), opt.avg_count,
                             opt.avg_skip);
        std::printf("%ld\t%f\t%f\t%f\t%f\t%f\n", k, r[0], r[1], r[2], r[3],
                    (r[0] + r[1] + r[2] + r[3]) * 0.25);
    }
    return finish_run();
}
