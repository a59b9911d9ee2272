#include "kc_method.h"

#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include "binary_stdio.h"
#include "diag.h"
#include "rng.h"

namespace {

constexpr int block_side = 8;


// Qualities whose quantisation table has no zero entry (98 and 99 have).
bool usable_quality(int q) { return (q >= 1 && q <= 97) || q == 100; }

void check_quality(int q)
{
    if (!usable_quality(q))
        fail("quantization factor %d out of range\n", q);
}

void check_strength(double s)
{
    if (s <= 0)  // a value that is not a number passes
        fail("signature strength factor %f out of range\n", s);
}

// Options in command-line order; files are opened as they are met.
sig_source parse_kc_options(int argc, char** argv, const char* const* usage, kc_run& run)
{
    sig_source signature;
    int opt;
    while ((opt = getopt(argc, argv, "h?i:l:o:q:s:v:")) != -1) {
        switch (opt) {
        case 'i':
            break;  // accepted and ignored
        case 'l':
            run.params.strength = std::atof(optarg);
            check_strength(run.params.strength);
            break;
        case 'o':
            reopen_option_file(run.out, optarg, "wb", "output");
            run.out_name = optarg;
            break;
        case 'q':
            run.params.quality = std::atoi(optarg);
            check_quality(run.params.quality);
            break;
        case 's':
            signature = open_signature(optarg, sig_mode::binary);
            break;
        case 'v':
            run.verbosity = verbosity_arg(optarg);
            break;
        default:  // -h, -?, unknown letters, missing arguments
            usage_exit_list(usage);
        }
    }
    if (argc - optind > 1)
        usage_exit_list(usage);
    if (optind < argc && argv[optind][0] != '-')
        run.in = open_image_file(argv[optind], "input", false);
    return signature;
}

// Header, range checks and payload of the KCSG file.
void read_kc_signature(sig_source& src, kc_params& p)
{
    expect_magic(src, "KCSG");
    read_kc_header(src, p);
    if (std::feof(src.file))
        src.refuse();  // the file ends before its seed line
    if (p.n < 1 || p.n > bit_buffer_bits)
        fail("watermark length %d out of range\n", p.n);
    check_strength(p.strength);
    check_quality(p.quality);
    read_packed_bits(src, p.n, bits1());
    src.close();
}

}  // namespace

kc_run start_kc_run(int argc, char** argv, const char* const* usage)
{
    set_program_name(argv[0]);
    image_program_init(&argc, argv);
    binary_stdio();
    kc_run run;
    sig_source signature = parse_kc_options(argc, argv, usage, run);
    if (!signature)
        fail("signature file not specified, use -s file option\n");
    read_kc_signature(signature, run.params);
    rng_seed(run.params.seed);
    return run;
}

gray_image read_kc_image(const kc_run& run, const char* too_small)
{
    // The sizes are tested on the header, before any row is read.
    const pgm_header h = read_pgm_header(run.in);
    if (h.cols % block_side != 0)
        fail("image width %d not a multiple of %d\n", h.cols, block_side);
    if (h.rows % block_side != 0)
        fail("image height %d not a multiple of %d\n", h.rows, block_side);
    const long long blocks = static_cast<long long>(h.cols / block_side) * (h.rows / block_side);
    if (blocks < run.params.n)
        fail(too_small, run.params.n);
    gray_image img = read_gray_rows(run.in, h);
    if (run.in != stdin)
        std::fclose(run.in);
    return img;
}

kc_position draw_kc_position(pos_set& used, int block_cols, int block_rows)
{
    kc_position pos;
    do {
        pos.c = rng_next() % block_cols;
        pos.r = rng_next() % block_rows;
    } while (pos_set_add(used, pos.c, pos.r) != 0);
    do {
        pos.p1 = rng_next() % 62 + 1;
        pos.p2 = rng_next() % 62 + 1;
    } while (pos.p1 == pos.p2 || midband_class(static_cast<unsigned>(pos.p1)) == 0 ||
             midband_class(static_cast<unsigned>(pos.p2)) == 0);
    return pos;
}

kc_walk start_kc_walk(const gray_image& img, const kc_params& p)
{
    init_dct8_matrices();
    init_quant_jpeg(p.quality);
    kc_walk walk;
    walk.block_cols = img.cols() / block_side;
    walk.block_rows = img.rows() / block_side;
    walk.block = alloc_dblock8();
    walk.used = pos_set_new(p.n);
    if (!walk.block || !walk.used)
        fail("unable to allocate memory\n");
    return walk;
}

kc_position next_kc_block(kc_walk& walk, gray_image& img)
{
    const kc_position pos = draw_kc_position(*walk.used, walk.block_cols, walk.block_rows);
    get_dct_block8(img.data(), block_side * pos.c, block_side * pos.r, walk.block);
    quantize_block8(walk.block);
    return pos;
}

double& kc_coefficient(dmatrix& block, int p) { return block[p / 8][p % 8]; }

void print_kc_position(int bit, const kc_position& pos, const char* action)
{
    std::fprintf(stderr, "%d: quantized DCT block (x %d/y %d), %s (x %d/y %d), (x %d/y %d)", bit,
                 block_side * pos.c, block_side * pos.r, action, pos.p1 % 8, pos.p1 / 8,
                 pos.p2 % 8, pos.p2 / 8);
}

kc_pair kc_mark_pair(double a, double d, double s, int bit)
{
    const double diff = std::fabs(a) - std::fabs(d);
    const double f = (std::fabs(diff) + s) * 0.5;
    // Zero counts as not positive: it moves like a negative value.
    if (bit == 1 && diff < s)
        return {a > 0 ? a + f : a - f, d > 0 ? d - f : d + f};
    if (bit == 0 && diff > -s)
        return {a > 0 ? a - f : a + f, d > 0 ? d + f : d - f};
    return {a, d};
}

int kc_read_pair(double a, double d) { return std::fabs(d) < std::fabs(a) ? 1 : 0; }

void write_kc_watermark(std::FILE* out, int n, const bit_buffer& bits)
{
    write_bit_watermark(out, "KCWM", n, bits);
}
