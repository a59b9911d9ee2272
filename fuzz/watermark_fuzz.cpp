// The comparators' readers: byte 0 picks a comparator family, bytes 1-2 cut
// the rest into the signature file and the watermark file.
//  - value pairs (wg, cx, cv): compare_value_pairs over both files;
//  - bits (kc, br, xe): the signature's magic, count, skipped header and
//    packed bits, then read_bit_watermark over the watermark;
//  - real values (ki): read_count and read_value over the watermark.
#include <cstdint>

#include "bit_compare.h"
#include "fuzz_input.h"
#include "pair_compare.h"

namespace {

const pair_method pair_methods[] = {
    {"WGSG", "WGWM", 32000, skip_fields<wg_params>},
    {"CXSG", "CXWM", 32000, skip_fields<cx_params>},
    {"CVSG", "CVWM", 32000, skip_fields<cv_params>},
};

const bit_method bit_methods[] = {
    {"KCSG", "KCWM", skip_fields<kc_params>},
    {"BRSG", "BRWM", skip_fields<br_params>},
    {"XESG", "XEWM", skip_fields<xe_params>},
};

void compare_pairs(compare_run& run, unsigned which)
{
    run.verbosity = which & 0x10 ? 1 : 0;
    const pair_sums sums = compare_value_pairs(run, pair_methods[which % 3]);
    (void)statistic_text(pair_correlation(sums));
    (void)agreement_ratio(sums);
}

void compare_bits(compare_run& run, unsigned which)
{
    const bit_method& m = bit_methods[which % 3];
    expect_magic(run.signature, m.signature_magic);
    const int n = read_count(run.signature);
    m.skip_header(run.signature);
    read_packed_bits(run.signature, n, bits2());
    (void)read_bit_watermark(run.watermark, m.watermark_magic, bits3());
}

void read_real_watermark(compare_run& run)
{
    expect_magic(run.watermark, "KIWM");
    const int m = read_count(run.watermark);
    double sum = 0;
    for (int i = 0; i < m && i < 32000; ++i)
        sum += read_value(run.watermark);
    (void)statistic_text(sum);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init_harness("watermark_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::split_input in = fuzz::split(data, size);
    fuzz::memory_file signature(in.first);
    fuzz::memory_file watermark(in.second);
    fuzz::refusable([&] {
        compare_run run;
        run.signature = adopt_stream(signature.release(), "fuzz.sig");
        run.signature.invalid_fmt = "original signature file %s invalid\n";
        run.watermark = adopt_stream(watermark.release(), "fuzz.wm");
        run.watermark.invalid_fmt = "watermark file %s invalid\n";
        run.out = nullptr;
        switch ((in.selector >> 5) % 3) {
        case 0: compare_pairs(run, in.selector); break;
        case 1: compare_bits(run, in.selector); break;
        case 2: read_real_watermark(run); break;
        }
    });
    return 0;
}
