// hartley_embed: adds the Gaussian watermark of a key to the Hartley
// coefficients of a square image in raster order; standard input to standard
// output.
#include "cosine_frame.h"
#include "hartley.h"

int main(int argc, char** argv)
{
    cosine_program_init(&argc, argv);
    const whole_image_options opt = parse_whole_image_options(argc, argv, tool_role::embedder);

    int N = 0;
    int_matrix image = read_square_image(N, tool_role::embedder);
    double_matrix X, Y;
    hartley_coefficients(image, N, X, Y);
    embed_raster(Y, N, opt.skip, opt.count, opt.key, opt.strength);
    hartley_transform(Y, X, N);
    double_to_int_matrix(X, image, N);
    return write_cosine_image(image, N);
}
