// The eleven signature formats, each described once: its parameter record
// and its field list, the header fields in file order with their kind.
//
// Everything that handles a header walks these lists: the writers, the
// readers of the embedders, extractors and comparators, the generators'
// take-over of an old file and the bit comparators' skip. A field's kind
// fixes how it is written and when a reader stores it (see field_kind).
#pragma once

#include <concepts>
#include <string>
#include <type_traits>
#include <vector>

// ---- parameter records: the header fields in file order ---------------------

struct ki_params {
    int n = 0;                // watermark length
    double alpha = 0;         // detail subbands
    double alpha_approx = 0;  // approximation subband
    int level = 0;
    int method = -1;          // wavelet filtering method
    int filter = 0;           // filter number
    std::string filter_file;  // filter definition file
    std::vector<double> values;
};

struct xa_params {  // XASG; ZHSG has the same fields
    int n = 0;
    double alpha = 0;
    int level = 0;
    int method = -1;
    int filter = 0;
    std::string filter_file;
    std::vector<double> values;
};
using zh_params = xa_params;

struct dg_params {
    int n = 0;
    int levels = 0;
    double alpha = 0;
    double cast_threshold = 0;
    double detect_threshold = 0;
    int method = -1;
    int filter = 0;
    std::string filter_file;
    std::vector<double> values;
};

struct wg_params {
    int n = 0;
    double alpha = 0;
    double beta = 0;
    int method = -1;
    int filter = 0;
    std::string filter_file;
    std::vector<double> values;
};

struct cx_params {
    int n = 0;
    double alpha = 0;
    double mean = 0;          // the mean and deviation the values were drawn with
    double deviation = 0;
    std::vector<double> values;
};

struct cv_params {
    int n = 0;
    double alpha = 0;
    int method = -1;
    int filter = 0;
    std::string filter_file;
    std::vector<double> values;
};

// Bit formats: the packed bits live in a bit_buffer of the reader's choice.
struct xe_params {
    int n = 0;                // number of signature bits
    double strength = 0;      // embedding strength
    int method = -1;
    int filter = 0;
    std::string filter_file;
    int level = 0;            // embedding level
    int seed = 0;
};

struct kc_params {
    int n = 0;
    double strength = 0;      // signature strength factor
    int quality = 0;          // quantization factor (JPEG quality)
    int seed = 0;
};

struct fr2_params {
    int n = 0;
    double alpha = 0;         // low-frequency strength
    double gamma = 0;         // medium-frequency strength
    int seed = 0;             // the seed value itself
};

struct br_params {
    int n = 0;
    int skip = 0;             // block-skipping flag k (1: skipping disabled)
    int pattern1 = 0;         // pattern type of zone 1
    int pattern2 = 0;         // pattern type of zone 2
    double strength = 0;      // signature strength
    double noise_threshold = 0;
    double slope_threshold = 0;
    int block_size = 0;
    int seed = 0;
};

// ---- field lists ------------------------------------------------------------

// One header line. Integers are written "%d", reals "%f", names as the
// whole line. "Unset" is what a record holds before anything filled it, so
// a value given on the command line wins over the file.
enum class field_kind {
    count,    // n: a reader stores it always, a generator's take-over only while 0
    integer,  // stored while 0
    real,     // stored while exactly 0.0
    method,   // wavelet filtering method: stored while negative
    name,     // file name of at most 255 characters: stored while empty
    seed,     // seed line of the bit formats: stored always; a take-over stops before it
};

// P is the record R, const (writers) or not (readers).
template <class P, class R>
concept record_of = std::same_as<std::remove_const_t<P>, R>;

// Each visit_fields calls field(member, kind) once per header line, in file
// order; the body (values or packed bytes) follows the last.

// Wavelet filtering method, filter number, filter definition file: three
// lines in a row in every format of a wavelet method.
template <class P, class V>
void visit_filter_fields(P& p, V&& field)
{
    field(p.method, field_kind::method);
    field(p.filter, field_kind::integer);
    field(p.filter_file, field_kind::name);
}

template <record_of<ki_params> P, class V>  // KISG
void visit_fields(P& p, V&& field)
{
    field(p.n, field_kind::count);
    field(p.alpha, field_kind::real);
    field(p.alpha_approx, field_kind::real);
    field(p.level, field_kind::integer);
    visit_filter_fields(p, field);
}

template <record_of<xa_params> P, class V>  // XASG and ZHSG
void visit_fields(P& p, V&& field)
{
    field(p.n, field_kind::count);
    field(p.alpha, field_kind::real);
    field(p.level, field_kind::integer);
    visit_filter_fields(p, field);
}

template <record_of<dg_params> P, class V>  // DGSG
void visit_fields(P& p, V&& field)
{
    field(p.n, field_kind::count);
    field(p.levels, field_kind::integer);
    field(p.alpha, field_kind::real);
    field(p.cast_threshold, field_kind::real);
    field(p.detect_threshold, field_kind::real);
    visit_filter_fields(p, field);
}

template <record_of<wg_params> P, class V>  // WGSG
void visit_fields(P& p, V&& field)
{
    field(p.n, field_kind::count);
    field(p.alpha, field_kind::real);
    field(p.beta, field_kind::real);
    visit_filter_fields(p, field);
}

template <record_of<cx_params> P, class V>  // CXSG
void visit_fields(P& p, V&& field)
{
    field(p.n, field_kind::count);
    field(p.alpha, field_kind::real);
    field(p.mean, field_kind::real);
    field(p.deviation, field_kind::real);
}

template <record_of<cv_params> P, class V>  // CVSG
void visit_fields(P& p, V&& field)
{
    field(p.n, field_kind::count);
    field(p.alpha, field_kind::real);
    visit_filter_fields(p, field);
}

template <record_of<xe_params> P, class V>  // XESG
void visit_fields(P& p, V&& field)
{
    field(p.n, field_kind::count);
    field(p.strength, field_kind::real);
    visit_filter_fields(p, field);
    field(p.level, field_kind::integer);
    field(p.seed, field_kind::seed);
}

template <record_of<kc_params> P, class V>  // KCSG
void visit_fields(P& p, V&& field)
{
    field(p.n, field_kind::count);
    field(p.strength, field_kind::real);
    field(p.quality, field_kind::integer);
    field(p.seed, field_kind::seed);
}

template <record_of<fr2_params> P, class V>  // FR2SG
void visit_fields(P& p, V&& field)
{
    field(p.n, field_kind::count);
    field(p.alpha, field_kind::real);
    field(p.gamma, field_kind::real);
    field(p.seed, field_kind::seed);
}

template <record_of<br_params> P, class V>  // BRSG
void visit_fields(P& p, V&& field)
{
    field(p.n, field_kind::count);
    field(p.skip, field_kind::integer);
    field(p.pattern1, field_kind::integer);
    field(p.pattern2, field_kind::integer);
    field(p.strength, field_kind::real);
    field(p.noise_threshold, field_kind::real);
    field(p.slope_threshold, field_kind::real);
    field(p.block_size, field_kind::integer);
    field(p.seed, field_kind::seed);
}
