// The files of fr2_compare (see fr2_sets.h).
#include "fr2_sets.h"

#include "bits.h"

int read_fr2_signature(sig_source& signature)
{
    expect_magic(signature, "FR2SG");
    const int n = read_count(signature);
    skip_fields<fr2_params>(signature);
    read_packed_bits(signature, n, bits1());
    return n;
}

fr2_set_counts read_fr2_watermark(sig_source& watermark)
{
    expect_magic(watermark, "FR2WM");
    fr2_set_counts c;
    c.low = read_count(watermark);
    read_packed_bits(watermark, c.low, bits2());
    // The sets lie back to back with no offsets, so the medium count can be found only after all
    // packed bits of the low set have been consumed.
    c.medium = read_count(watermark);
    read_packed_bits(watermark, c.medium, bits3());
    return c;
}
