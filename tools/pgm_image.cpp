/*
 * Reads and writes gray images through Netpbm and opens their files. A read takes the header
 * first, refuses an empty size, then adds one row at a time for Netpbm to fill. Reading a pair
 * compares both headers before any row, then alternates between the streams. image_program_init
 * has to run before the rest, because it initialises Netpbm.
 */
#include "pgm_image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "diag.h"
#include "startup.h"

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
    // pgm_init may have removed arguments, so this loop uses the updated count. It compares
    // addresses, not text, and so restores just the entries swapped above.
    for (int i = 1; i < *argc; ++i)
        if (argv[i] == hidden)
            argv[i] = question;
}

pgm_header read_pgm_header(std::FILE* in)
{
    pgm_header h;
    pgm_readpgminit(in, &h.cols, &h.rows, &h.maxval, &h.format);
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
    const pgm_header in_header = read_pgm_header(input);
    const pgm_header orig_header = read_pgm_header(original);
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

gray_image read_gray_image(std::FILE* in)
{
    return read_gray_rows(in, read_pgm_header(in));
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
