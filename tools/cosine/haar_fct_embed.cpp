// haar_fct_embed: splits a square image into four Haar bands, adds the
// Gaussian watermark of a key to selected cosine coefficients of each band
// and merges the bands into the marked image; standard input to standard
// output.
#include "cosine_frame.h"
#include "haar_split.h"

int main(int argc, char** argv)
{
    cosine_program_init(&argc, argv);
    const haar_options opt = parse_haar_options(argc, argv, tool_role::embedder);

    int N = 0;
    int_matrix image = read_square_image(N, tool_role::embedder);
    double_matrix X = image_as_doubles(image, N);
    haar_bands bands = split_image(X, N);
    for (int b = 0; b < 4; ++b)
        embed_band(bands.band[b], bands.n, opt.key, band_count(opt, b), band_skip(opt, b),
                   band_strength(opt, b));

    // X keeps the last row and column of an odd side; the merge covers the rest.
    haar_merge_clip(bands.band[average_band], bands.band[0], bands.band[1], bands.band[2], bands.n, X);
    double_to_int_matrix(X, image, N);
    return write_cosine_image(image, N);
}
