// The signature reader over all eleven formats: byte 0 picks the format (its
// low seven bits) and whether the reader's parameters start set (its top
// bit, as after command-line options), the rest is the file: magic line,
// header fields, then the values or the packed bits, read as the embedders
// and comparators read them. BRSG is read twice over: with its payload
// whole (br_compare) and as the BR embedder and extractor take it, a short
// payload kept (read_available_bits).
#include <cstdint>
#include <string>
#include <type_traits>

#include "fuzz_input.h"
#include "sigfile.h"

namespace {

// Largest value count the value readers are given (the embedders' limit).
constexpr int max_values = 32000;

// Some fields set before the file is read, so the "stored while unset" rule
// is walked both ways.
template <class P>
void preset(P& p)
{
    visit_fields(p, [](auto& v, field_kind kind) {
        using T = std::remove_reference_t<decltype(v)>;
        if (kind == field_kind::count || kind == field_kind::seed)
            return;
        if constexpr (std::is_same_v<T, std::string>)
            v = "preset.dat";
        else
            v = 1;
    });
}

template <class P>
void read_value_format(sig_source& src, const char* magic, void (*header)(sig_source&, P&), bool set)
{
    P p{};
    if (set)
        preset(p);
    expect_magic(src, magic);
    header(src, p);
    p.values = read_values(src, p.n, max_values);
}

template <class P>
void read_bit_format(sig_source& src, const char* magic, void (*header)(sig_source&, P&), bool set,
                     void (*payload)(sig_source&, int, bit_buffer&) = read_packed_bits)
{
    P p{};
    if (set)
        preset(p);
    expect_magic(src, magic);
    header(src, p);
    payload(src, p.n, bits1());
}

void read_format(sig_source& src, unsigned which, bool set)
{
    switch (which % 12) {
    case 0: read_value_format<ki_params>(src, "KISG", read_ki_header, set); break;
    case 1: read_value_format<xa_params>(src, "XASG", read_xa_header, set); break;
    case 2: read_value_format<zh_params>(src, "ZHSG", read_zh_header, set); break;
    case 3: read_value_format<dg_params>(src, "DGSG", read_dg_header, set); break;
    case 4: read_value_format<wg_params>(src, "WGSG", read_wg_header, set); break;
    case 5: read_value_format<cx_params>(src, "CXSG", read_cx_header, set); break;
    case 6: read_value_format<cv_params>(src, "CVSG", read_cv_header, set); break;
    case 7: read_bit_format<xe_params>(src, "XESG", read_xe_header, set); break;
    case 8: read_bit_format<kc_params>(src, "KCSG", read_kc_header, set); break;
    case 9: read_bit_format<fr2_params>(src, "FR2SG", read_fr2_header, set); break;
    case 10: read_bit_format<br_params>(src, "BRSG", read_br_header, set); break;
    case 11:
        read_bit_format<br_params>(src, "BRSG", read_br_header, set, read_available_bits);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init_harness("sigfile_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned selector = data[0];
    fuzz::memory_file file({reinterpret_cast<const char*>(data) + 1, size - 1});
    fuzz::refusable([&] {
        sig_source src = adopt_stream(file.release(), "fuzz.sig");
        read_format(src, selector & 0x7f, selector >= 128);
    });
    return 0;
}
