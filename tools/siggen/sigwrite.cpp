// Writers of the eleven signature formats: the magic line, the header fields
// in the method's order (integers "%d", reals "%f", the filter definition
// file name as a whole line), then the values, or the seed line, the packed
// bytes and a closing newline.
#include <cstdio>
#include <initializer_list>

#include "sigfile.h"

namespace {

// One header field to write.
struct out_field {
    // Tells put_header which type value really points to. The cast there trusts it without a
    // check, so a wrong kind reads the field as another type.
    enum { integer, real, name } kind;
    // Borrowed, not copied: the field must stay alive until put_header has printed it.
    const void* value;
};
// The reference parameter keeps the address of the caller's own field. A temporary lives only to
// the end of the full expression, enough inside a put_header call but not for a stored out_field.
out_field i(const int& v) { return {out_field::integer, &v}; }
out_field r(const double& v) { return {out_field::real, &v}; }
out_field s(const std::string& v) { return {out_field::name, &v}; }

// List order is line order in the file, so moving an entry in a caller changes that signature
// format.
void put_header(std::FILE* out, const char* magic, std::initializer_list<out_field> fields)
{
    std::fprintf(out, "%s\n", magic);
    for (const out_field& f : fields) {
        switch (f.kind) {
        case out_field::integer: std::fprintf(out, "%d\n", *static_cast<const int*>(f.value)); break;
        // Six decimals are kept: 0.3 is written as 0.300000, and 0.0000001 becomes 0.000000.
        case out_field::real: std::fprintf(out, "%f\n", *static_cast<const double*>(f.value)); break;
        case out_field::name:
            // An empty name still takes up a line, so the fields after it keep their places.
            std::fprintf(out, "%s\n", static_cast<const std::string*>(f.value)->c_str());
            break;
        }
    }
}

void put_values(std::FILE* out, const std::vector<double>& values)
{
    // The vector's size sets the number of lines, while the header prints p.n; the caller must
    // keep the two equal.
    for (const double v : values)
        std::fprintf(out, "%f\n", v);
}

// Seed line, ceil(n/8) bytes as they are, newline.
void put_packed(std::FILE* out, int n, int seed, const unsigned char* bits)
{
    std::fprintf(out, "%d\n", seed);
    // For n = 12 this is 2 bytes, and bits must hold at least that many. They may include newline
    // or zero bytes, so the end of the data follows from n, not from a line break.
    std::fwrite(bits, 1, static_cast<std::size_t>(packed_bytes(n)), out);
    std::fputc('\n', out);
}

// XASG and ZHSG differ in the magic only.
void put_xa(std::FILE* out, const char* magic, const xa_params& p)
{
    put_header(out, magic, {i(p.n), r(p.alpha), i(p.level), i(p.method), i(p.filter), s(p.filter_file)});
    put_values(out, p.values);
}

}  // namespace

void write_ki_signature(std::FILE* out, const ki_params& p)
{
    // The approximation alpha is a second real straight after alpha, which shifts the integers
    // down one line compared with XASG.
    put_header(out, "KISG", {i(p.n), r(p.alpha), r(p.alpha_approx), i(p.level), i(p.method),
                             i(p.filter), s(p.filter_file)});
    put_values(out, p.values);
}

void write_xa_signature(std::FILE* out, const xa_params& p) { put_xa(out, "XASG", p); }

// Compiles only while a zh_params can be passed as an xa_params.
void write_zh_signature(std::FILE* out, const zh_params& p) { put_xa(out, "ZHSG", p); }

void write_dg_signature(std::FILE* out, const dg_params& p)
{
    // Here the levels come before alpha, and both thresholds are written, although the embedder
    // and the detector use one each.
    put_header(out, "DGSG", {i(p.n), i(p.levels), r(p.alpha), r(p.cast_threshold),
                             r(p.detect_threshold), i(p.method), i(p.filter), s(p.filter_file)});
    put_values(out, p.values);
}

void write_wg_signature(std::FILE* out, const wg_params& p)
{
    put_header(out, "WGSG",
               {i(p.n), r(p.alpha), r(p.beta), i(p.method), i(p.filter), s(p.filter_file)});
    put_values(out, p.values);
}

void write_cx_signature(std::FILE* out, const cx_params& p)
{
    put_header(out, "CXSG", {i(p.n), r(p.alpha), r(p.mean), r(p.deviation)});
    put_values(out, p.values);
}

void write_cv_signature(std::FILE* out, const cv_params& p)
{
    put_header(out, "CVSG", {i(p.n), r(p.alpha), i(p.method), i(p.filter), s(p.filter_file)});
    put_values(out, p.values);
}

void write_xe_signature(std::FILE* out, const xe_params& p, const unsigned char* bits)
{
    // The level follows the filter file name here, so it is the last header line before the seed.
    put_header(out, "XESG", {i(p.n), r(p.strength), i(p.method), i(p.filter), s(p.filter_file),
                             i(p.level)});
    put_packed(out, p.n, p.seed, bits);
}

void write_kc_signature(std::FILE* out, const kc_params& p, const unsigned char* bits)
{
    put_header(out, "KCSG", {i(p.n), r(p.strength), i(p.quality)});
    put_packed(out, p.n, p.seed, bits);
}

void write_fr2_signature(std::FILE* out, const fr2_params& p, const unsigned char* bits)
{
    put_header(out, "FR2SG", {i(p.n), r(p.alpha), r(p.gamma)});
    put_packed(out, p.n, p.seed, bits);
}

void write_br_signature(std::FILE* out, const br_params& p, const unsigned char* bits)
{
    put_header(out, "BRSG", {i(p.n), i(p.skip), i(p.pattern1), i(p.pattern2), r(p.strength),
                             r(p.noise_threshold), r(p.slope_threshold), i(p.block_size)});
    put_packed(out, p.n, p.seed, bits);
}
