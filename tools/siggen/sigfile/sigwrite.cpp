// Writers of the eleven signature formats and of the extracted-watermark
// files: the magic line, the header fields of the format's field list
// (integers "%d", reals "%f", the filter definition file name as a whole
// line), then the values, or the packed bytes and a closing newline.
#include <cstdio>
#include <string>

#include "sigfile.h"

namespace {

// Prints each field of a field list on a line of its own.
class field_writer {
public:
    explicit field_writer(std::FILE* out) : out_(out) {}
    void operator()(const int& v, field_kind) const { std::fprintf(out_, "%d\n", v); }
    void operator()(const double& v, field_kind) const { std::fprintf(out_, "%f\n", v); }
    void operator()(const std::string& v, field_kind) const
    {
        std::fprintf(out_, "%s\n", v.c_str());
    }

private:
    std::FILE* out_;
};

template <class P>
void write_header(std::FILE* out, const char* magic, const P& p)
{
    std::fprintf(out, "%s\n", magic);
    visit_fields(p, field_writer(out));
}

void write_values(std::FILE* out, const double* values, int count)
{
    for (int i = 0; i < count; ++i)
        std::fprintf(out, "%f\n", values[i]);
}

// The Gaussian formats: header, then the values.
template <class P>
void write_value_signature(std::FILE* out, const char* magic, const P& p)
{
    write_header(out, magic, p);
    write_values(out, p.values.data(), static_cast<int>(p.values.size()));
}

// The bit formats: header up to the seed line, then the packed bytes.
template <class P>
void write_bit_signature(std::FILE* out, const char* magic, const P& p, const unsigned char* bits)
{
    write_header(out, magic, p);
    write_packed_bytes(out, p.n, bits);
}

}  // namespace

void write_packed_bytes(std::FILE* out, int n, const unsigned char* bits)
{
    std::fwrite(bits, 1, static_cast<std::size_t>(packed_bytes(n)), out);
    std::fputc('\n', out);
}

void write_ki_signature(std::FILE* out, const ki_params& p) { write_value_signature(out, "KISG", p); }
void write_xa_signature(std::FILE* out, const xa_params& p) { write_value_signature(out, "XASG", p); }
void write_zh_signature(std::FILE* out, const zh_params& p) { write_value_signature(out, "ZHSG", p); }
void write_dg_signature(std::FILE* out, const dg_params& p) { write_value_signature(out, "DGSG", p); }
void write_wg_signature(std::FILE* out, const wg_params& p) { write_value_signature(out, "WGSG", p); }
void write_cx_signature(std::FILE* out, const cx_params& p) { write_value_signature(out, "CXSG", p); }
void write_cv_signature(std::FILE* out, const cv_params& p) { write_value_signature(out, "CVSG", p); }

void write_xe_signature(std::FILE* out, const xe_params& p, const unsigned char* bits)
{
    write_bit_signature(out, "XESG", p, bits);
}

void write_kc_signature(std::FILE* out, const kc_params& p, const unsigned char* bits)
{
    write_bit_signature(out, "KCSG", p, bits);
}

void write_fr2_signature(std::FILE* out, const fr2_params& p, const unsigned char* bits)
{
    write_bit_signature(out, "FR2SG", p, bits);
}

void write_br_signature(std::FILE* out, const br_params& p, const unsigned char* bits)
{
    write_bit_signature(out, "BRSG", p, bits);
}

// ---- extracted-watermark files ----------------------------------------------

void write_value_block(std::FILE* out, const double* values, int count)
{
    std::fprintf(out, "%d\n", count);
    write_values(out, values, count);
}

void write_value_watermark(std::FILE* out, const char* magic, const double* values, int count)
{
    std::fprintf(out, "%s\n", magic);
    write_value_block(out, values, count);
}

void write_bit_watermark(std::FILE* out, const char* magic, int n, const bit_buffer& bits,
                         final_newline end)
{
    std::fprintf(out, "%s\n%d\n", magic, n);
    if (end == final_newline::yes)
        write_packed_bytes(out, n, bits.data());
    else
        std::fwrite(bits.data(), 1, static_cast<std::size_t>(packed_bytes(n)), out);
}
