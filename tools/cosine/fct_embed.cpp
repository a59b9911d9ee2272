// fct_embed: adds the Gaussian watermark of a key to selected coefficients of
// the whole-image cosine transform of a square image; standard input to
// standard output.
#include "cosine_frame.h"
#include "fct.h"

int main(int argc, char** argv)
{
    cosine_program_init(&argc, argv);
    const whole_image_options opt = parse_whole_image_options(argc, argv, tool_role::embedder);

    int N = 0;
    int_matrix image = read_square_image(N, tool_role::embedder);
    double_vector v = image_coefficients(image, N);
    embed_diagonal(v, N, opt.skip, opt.count, opt.key, opt.strength);
    fct2d_inverse(v.data(), N, N);
    vector_to_int_matrix(v, image, N);
    return write_cosine_image(image, N);
}
