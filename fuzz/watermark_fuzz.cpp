// The comparators' readers: byte 0 picks a comparator family (its top three
// bits) and a variant (the low five), bytes 1-2 cut the rest into the
// signature file and the watermark file.
//  - value pairs (wg, cx, cv): compare_value_pairs over both files;
//  - bits (kc, br, xe): the signature's magic, count, skipped header and
//    packed bits, then read_bit_watermark over the watermark;
//  - real values (ki): read_count and read_value over the watermark;
//  - blocks (xa, zh): compare_blocks over both files, report included;
//  - DG bands: dg_report over the watermark alone;
//  - FR2 sets: read_fr2_signature, then read_fr2_watermark.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bit_compare.h"
#include "block_correlation.h"
#include "dg_bands.h"
#include "fr2_sets.h"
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

const block_method block_methods[] = {
    {"XASG", "XAWM", "subband", true},
    {"ZHSG", "ZHWM", "level", false},
};

// The reports go nowhere, but are written as the programs write them.
std::FILE* null_output()
{
    static std::FILE* const out = std::fopen("/dev/null", "w");
    if (!out)
        std::abort();
    return out;
}

// Variant bit 0 picks the method, bit 1 -C, bits 2-3 the verbosity (3
// prints every value).
void compare_block_files(compare_run& run, unsigned which)
{
    run.out = null_output();
    run.correlation_only = which & 2;
    run.verbosity = static_cast<int>(which >> 2 & 3);
    compare_blocks(run, block_methods[which & 1]);
}

// Variant bit 0 is -C, bit 1 -v 1.
void compare_dg_bands(compare_run& run, unsigned which)
{
    run.correlation_only = which & 1;
    run.verbosity = which & 2 ? 1 : 0;
    (void)dg_report(run);
}

void read_fr2_files(compare_run& run)
{
    (void)read_fr2_signature(run.signature);
    (void)read_fr2_watermark(run.watermark);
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
        switch ((in.selector >> 5) % 6) {
        case 0: compare_pairs(run, in.selector); break;
        case 1: compare_bits(run, in.selector); break;
        case 2: read_real_watermark(run); break;
        case 3: compare_block_files(run, in.selector & 0x1f); break;
        case 4: compare_dg_bands(run, in.selector & 0x1f); break;
        case 5: read_fr2_files(run); break;
        }
    });
    return 0;
}
