#include "br_run.h"

#include <cstdlib>

#include "diag.h"
#include "rng.h"

namespace {

// The test of -n, which a bit count from the file passes too.
void check_signature_length(int n)
{
    check_int_range(n, 1, bit_buffer_bits, "invalid signature length %d\n");
}

int pattern_arg(const char* arg)
{
    return ranged_int_arg(arg, 1, 3, "pattern type out of range\n");
}

// The BR letters of the command line; the frame handles -o, -s and -v.
bool br_option(br_params& p, int opt, const char* arg)
{
    switch (opt) {
    case 'b':
        return true;  // accepted and ignored: b comes from the file
    case 'k':
        p.skip = 1;
        return true;
    case 'n':
        p.n = int_arg(arg, "signature length");
        check_signature_length(p.n);
        return true;
    case 'p':
        p.pattern1 = pattern_arg(arg);
        return true;
    case 'P':
        p.pattern2 = pattern_arg(arg);
        return true;
    // -q, -t, -T: 0 or less is only warned about and kept (0 stays unset, so
    // the file's value is used); NaN and infinities end the run.
    case 'q':
        p.strength = warned_positive_real_arg(arg, "quality factor %f out of range\n");
        return true;
    case 't':
        p.noise_threshold = warned_positive_real_arg(arg, "noise threshold %f out of range\n");
        return true;
    case 'T':
        p.slope_threshold = warned_positive_real_arg(arg, "slope threshold %f out of range\n");
        return true;
    default:
        return false;
    }
}

bool valid_pattern(int type) { return type >= 1 && type <= 3; }

// Header (magic line accepted), its checks, seed and payload of the BRSG
// file.
void read_br_signature(sig_source& src, br_params& p)
{
    // The bit count is taken from the file only while -n has not set it.
    const int option_n = p.n;
    read_br_header(src, p);
    if (option_n != 0)
        p.n = option_n;
    if (std::feof(src.file))
        src.refuse();  // the file ends before its seed line
    check_signature_length(p.n);
    if (p.block_size < 1)
        fail("block size %d out of range\n", p.block_size);
    p.skip = p.skip != 0;
    rng_seed(p.seed);
    read_available_bits(src, p.n, bits1());
    src.close();
    if (!valid_pattern(p.pattern1) || !valid_pattern(p.pattern2))
        fail("invalid pattern type specified\n");
}

}  // namespace

br_run start_br_run(int argc, char** argv, usage_text usage, sample_use samples)
{
    const block_tool tool{"b:h?n:o:p:P:q:s:t:T:v:k", usage, "BRSG", samples,
                          long_magic_line_max};
    br_run run;
    run.block = start_block_tool(argc, argv, tool, [&run](block_run&, int opt, const char* arg) {
        return br_option(run.params, opt, arg);
    });
    read_br_signature(run.block.signature, run.params);
    return run;
}

gray_image read_br_image(br_run& run, const char* too_small)
{
    const br_params& p = run.params;
    return read_block_image(run.block, [&p, too_small](const pgm_header& h) {
        if (!br_capacity_ok(h.cols, h.rows, p.block_size, p.n))
            fail(too_small, p.n);
    });
}

br_walk start_br_walk(const gray_image& img, const br_params& p)
{
    br_walk walk;
    if (p.n == 0)
        return walk;  // no block is classified
    walk.work = make_br_work(p.block_size, p.pattern1, p.pattern2);
    walk.draw = start_br_draw(img.cols(), img.rows(), p.block_size);
    return walk;
}

void write_br_watermark(std::FILE* out, int n, const bit_buffer& bits)
{
    write_bit_watermark(out, "BRWM", n, bits, final_newline::no);
}
