#include "pgm_image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <sys/types.h>

#include "diag.h"
#include "startup.h"

namespace {

// The bounded header read: Netpbm reads an image header from a stream of
// its own, unbuffered, whose every byte comes from the real stream with one
// getc, so that it takes no byte beyond those Netpbm consumes and the rows
// are read from the real stream as before. Past max_header_bytes the stream
// reports a read error, so a comment without end (a device, a pipe that
// goes on writing) ends Netpbm's header read instead of hanging it.
struct header_source {
    std::FILE* in;
    const char* name;
    std::size_t left;  // bytes still allowed
    bool overlong;     // a byte past the bound was asked for
};

// The header read under way, for the Netpbm error that its bound causes.
const header_source* header_in_progress = nullptr;

ssize_t read_header_bytes(void* cookie, char* buf, std::size_t size)
{
    auto& src = *static_cast<header_source*>(cookie);
    std::size_t n = 0;
    while (n < size) {
        if (src.left == 0) {
            src.overlong = true;
            errno = EFBIG;
            return -1;
        }
        const int c = std::getc(src.in);
        if (c == EOF)
            return n == 0 && std::ferror(src.in) ? -1 : static_cast<ssize_t>(n);
        buf[n++] = static_cast<char>(c);
        --src.left;
    }
    return static_cast<ssize_t>(n);
}

constexpr char overlong_header[] = "image header of %s longer than %zu bytes\n";

// Netpbm's error text as Netpbm prints it ("<program>: <text>", the program
// name as Netpbm keeps it), except for a header cut at its bound, which gets
// the toolkit's own line; Netpbm then ends the run with status 1.
void netpbm_error_line(const char* text)
{
    if (header_in_progress && header_in_progress->overlong)
        warn(overlong_header, header_in_progress->name, max_header_bytes);
    else
        std::fprintf(stderr, "%s: %s\n", pm_progname, text);
}

// The bounded stream of one header read; closing it leaves the real stream open.
class header_stream {
public:
    header_stream(std::FILE* in, const char* name) : src_{in, name, max_header_bytes, false}
    {
        stream_ = fopencookie(&src_, "r", cookie_io_functions_t{read_header_bytes, nullptr, nullptr, nullptr});
        if (!stream_ || std::setvbuf(stream_, nullptr, _IONBF, 0) != 0)
            fail("out of memory for reading the image header of %s\n", name);
        header_in_progress = &src_;
    }
    ~header_stream()
    {
        header_in_progress = nullptr;
        std::fclose(stream_);
    }
    header_stream(const header_stream&) = delete;
    header_stream& operator=(const header_stream&) = delete;

    std::FILE* get() const { return stream_; }
    const header_source& source() const { return src_; }

private:
    header_source src_;
    std::FILE* stream_ = nullptr;
};

}  // namespace

gray_image::gray_image(int cols, int rows, gray maxval) : cols_(cols), maxval_(maxval)
{
    // add_row takes its length from cols_, already set by the initialiser list. With rows 0 the
    // image starts empty but knows its width.
    for (int r = 0; r < rows; ++r)
        std::fill_n(add_row(), cols, gray{0});
}

gray_image gray_image::unfilled(int cols, int rows, gray maxval)
{
    gray_image img(cols, 0, maxval);
    for (int r = 0; r < rows; ++r)
        img.add_row();
    return img;
}

gray* gray_image::add_row()
{
    // Not value-initialised: pages of a row that the input never fills are
    // never touched.
    const auto count = static_cast<std::size_t>(cols_ > 0 ? cols_ : 0);
    // The nothrow form yields null on failure, so the run ends with the message below instead of
    // an exception.
    std::unique_ptr<gray[]> row(new (std::nothrow) gray[count]);
    if (!row)
        fail("out of memory for an image row of %d samples\n", cols_);
    // Taken before the move, which leaves row null. Later growth of samples_ moves the owners but
    // not the blocks, so earlier row pointers stay valid.
    gray* const samples = row.get();
    samples_.push_back(std::move(row));
    row_ptrs_.push_back(samples);
    return samples;
}

void image_program_init(int* argc, char** argv)
{
    // Netpbm takes "-?" as its own help option; the programs' getopt must see
    // it (usage text, status 0), so it is hidden from pgm_init and put back.
    static char hidden[] = "\x01?";
    static char question[] = "-?";
    for (int i = 1; i < *argc; ++i)
        if (std::strcmp(argv[i], "-?") == 0)
            argv[i] = hidden;
    pgm_init(argc, argv);
    pm_setusererrormsgfn(netpbm_error_line);
    for (int i = 1; i < *argc; ++i)
        if (argv[i] == hidden)
            argv[i] = question;
}

pgm_header read_pgm_header(std::FILE* in, const char* name)
{
    pgm_header h;
    {
        const header_stream header(in, name);
        pgm_readpgminit(header.get(), &h.cols, &h.rows, &h.maxval, &h.format);
        if (header.source().overlong)
            fail(overlong_header, name, max_header_bytes);
    }
    if (h.cols < 1 || h.rows < 1)
        fail("image of %d x %d samples refused: it needs at least one column and one row\n",
             h.cols, h.rows);
    return h;
}

void check_sample_depth(const pgm_header& h, sample_use use, const char* what, const char* name)
{
    // Maxval 100 passes for measure but is refused for mark as "not 255"; 65535 is refused for
    // both as "above 255".
    if (h.maxval > 255 || (use == sample_use::mark && h.maxval != 255))
        fail("%s image %s has maxval %u, %s: convert it with pamdepth 255\n", what, name,
             static_cast<unsigned>(h.maxval), h.maxval > 255 ? "above 255" : "not 255");
}

gray_image read_gray_rows(std::FILE* in, const pgm_header& h)
{
    // Grown row by row: a header that promises more samples than the file
    // holds ends with Netpbm's read error at the first missing row, having
    // allocated only the rows read.
    gray_image img(h.cols, 0, h.maxval);
    for (int r = 0; r < h.rows; ++r)
        read_gray_row(in, h, img.add_row());
    return img;
}

void read_gray_row(std::FILE* in, const pgm_header& h, gray* row)
{
    pgm_readpgmrow(in, row, h.cols, h.maxval, h.format);
}

void check_same_size(const pgm_header& input, const pgm_header& original, const char* input_name,
                     const char* original_name)
{
    // Maxval and format may differ, since each image is read with its own header.
    if (input.cols != original.cols || input.rows != original.rows)
        fail("input image %s does not match dimensions of original image %s\n", input_name,
             original_name);
}

gray_image_pair read_image_pair(std::FILE* input, const char* input_name, std::FILE* original,
                                const char* original_name)
{
    const pgm_header in_header = read_pgm_header(input, input_name);
    const pgm_header orig_header = read_pgm_header(original, original_name);
    check_same_size(in_header, orig_header, input_name, original_name);
    return read_rows_in_turn(input, in_header, original, orig_header);
}

gray_image_pair read_rows_in_turn(std::FILE* input, const pgm_header& in_header,
                                  std::FILE* original, const pgm_header& orig_header)
{
    // Grown row by row for the reason given in read_gray_rows.
    gray_image_pair pair{gray_image(in_header.cols, 0, in_header.maxval),
                         gray_image(orig_header.cols, 0, orig_header.maxval)};
    // The input's row count alone drives the loop, so both headers must already agree: with 8
    // input rows, an original of 10 would lose its last two.
    for (int r = 0; r < in_header.rows; ++r) {
        read_gray_row(input, in_header, pair.input.add_row());
        read_gray_row(original, orig_header, pair.original.add_row());
    }
    return pair;
}

gray_image read_gray_image(std::FILE* in, const char* name)
{
    return read_gray_rows(in, read_pgm_header(in, name));
}

void write_gray_image(std::FILE* out, const gray_image& img, gray maxval)
{
    // The maxval argument is used, not img.maxval(), and samples are not rescaled to it.
    write_pgm_header(out, img.cols(), img.rows(), maxval);
    for (int r = 0; r < img.rows(); ++r)
        write_gray_row(out, img[r], img.cols(), maxval);
}

void write_pgm_header(std::FILE* out, int cols, int rows, gray maxval)
{
    // The final 0 turns off Netpbm's forced plain format; write_gray_row must pass the same value,
    // or rows would not match the header.
    pgm_writepgminit(out, cols, rows, maxval, 0);
}

void write_gray_row(std::FILE* out, const gray* row, int cols, gray maxval)
{
    pgm_writepgmrow(out, row, cols, maxval, 0);
}

std::FILE* open_image_file(const char* name, const char* what, bool for_writing)
{
    return open_named(name, what, for_writing ? "wb" : "rb");
}

void reopen_option_file(std::FILE*& f, const char* name, const char* mode, const char* what)
{
    // Opened before the old stream is closed, so f is replaced only once the new file is open. A
    // null f means there is nothing to close.
    std::FILE* next = open_named(name, what, mode);
    if (f && f != stdin && f != stdout)
        std::fclose(f);
    f = next;
}
