// hartley_detect: prints, for every key from 1 to 1000, the response of the
// Hartley coefficients of the image on standard input to that key's
// watermark.
#include "cosine_frame.h"

int main(int argc, char** argv)
{
    cosine_program_init(&argc, argv);
    const whole_image_options opt = parse_whole_image_options(argc, argv, tool_role::detector);

    int N = 0;
    const int_matrix image = read_square_image(N, tool_role::detector);
    double_matrix X, Y;
    hartley_coefficients(image, N, X, Y);
    scan_keys_raster(Y, N, opt.skip, opt.count);
    return finish_run();
}
