/*
 * Holds what marking and reading must do alike: it gathers parameters and payload, seeds the
 * generator, checks the image size and walks the blocks. start_kc_run comes first because its seed
 * fixes the later draws; start_kc_walk must then set up the tables before next_kc_block is called
 * once for each bit. That call leaves the quantised coefficients in walk.block, where
 * kc_coefficient finds the pair. The generator, the tables and bit buffer 1 are state outside
 * these structs, so two runs cannot be interleaved.
 */
#include "kc_method.h"

#include <cmath>
#include <cstdlib>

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
    check_positive_real(s, "signature strength factor %f out of range\n");
}

// The KC letters of the command line; the frame handles -o, -s and -v.
bool kc_option(kc_params& p, int opt, const char* arg)
{
    switch (opt) {
    case 'i':
        return true;  // accepted and ignored
    case 'l':
        p.strength = real_arg(arg, "signature strength factor");
        check_strength(p.strength);
        return true;
    case 'q':
        p.quality = int_arg(arg, "quantization factor");
        check_quality(p.quality);
        return true;
    default:
        return false;
    }
}

// Header, range checks and payload of the KCSG file (magic line accepted).
void read_kc_signature(sig_source& src, kc_params& p)
{
    read_kc_header(src, p);
    if (std::feof(src.file))
        src.refuse();  // the file ends before its seed line
    // bits1() holds bit_buffer_bits bits, so n is tested before read_packed_bits fills it.
    if (p.n < 1 || p.n > bit_buffer_bits)
        fail("watermark length %d out of range\n", p.n);
    check_strength(p.strength);
    check_quality(p.quality);
    read_packed_bits(src, p.n, bits1());
    src.close();
}

}  // namespace

kc_run start_kc_run(int argc, char** argv, usage_text usage, sample_use samples)
{
    const block_tool tool{"h?i:l:o:q:s:v:", usage, "KCSG", samples, long_magic_line_max};
    kc_run run;
    // The callback writes run.params while start_block_tool is still parsing; run.block is
    // assigned only on return, so the callback must not store anything there.
    run.block = start_block_tool(argc, argv, tool, [&run](block_run&, int opt, const char* arg) {
        return kc_option(run.params, opt, arg);
    });
    read_kc_signature(run.block.signature, run.params);
    rng_seed(run.params.seed);
    return run;
}

gray_image read_kc_image(kc_run& run, const char* too_small)
{
    const int n = run.params.n;
    return read_block_image(run.block, [n, too_small](const pgm_header& h) {
        check_block_grid(h, block_side);
        const long long blocks =
            static_cast<long long>(h.cols / block_side) * (h.rows / block_side);
        // draw_kc_position uses up one block for each bit, so with fewer blocks than bits it would
        // loop for ever. A 64x32 image has 8 * 4 = 32 blocks and takes at most 32 bits.
        if (blocks < n)
            fail(too_small, n);
    });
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

// Row-major: p = 10 is row 1, column 2. The reference lets the caller change the block in place.
double& kc_coefficient(dmatrix& block, int p) { return block[p / 8][p % 8]; }

void print_kc_position(int bit, const kc_position& pos, const char* action)
{
    std::fprintf(stderr, "%d: quantized DCT block (x %d/y %d), %s (x %d/y %d), (x %d/y %d)", bit,
                 block_side * pos.c, block_side * pos.r, action, pos.p1 % 8, pos.p1 / 8,
                 pos.p2 % 8, pos.p2 / 8);
}

kc_pair kc_mark_pair(double a, double d, double s, int bit)
{
    // With a = 3, d = -5, s = 2 and bit 1, diff is -2 and f is 2, so a becomes 5 and d becomes -3:
    // the magnitudes now differ by s in the other order.
    const double diff = std::fabs(a) - std::fabs(d);
    const double f = (std::fabs(diff) + s) * 0.5;
    // Zero counts as not positive: it moves like a negative value.
    if (bit == 1 && diff < s)
        return {a > 0 ? a + f : a - f, d > 0 ? d - f : d + f};
    if (bit == 0 && diff > -s)
        return {a > 0 ? a - f : a + f, d > 0 ? d + f : d - f};
    // The pair already has the wanted order with a gap of s or more and is left unchanged.
    return {a, d};
}

int kc_read_pair(double a, double d) { return std::fabs(d) < std::fabs(a) ? 1 : 0; }

void write_kc_watermark(std::FILE* out, int n, const bit_buffer& bits)
{
    write_bit_watermark(out, "KCWM", n, bits);
}
