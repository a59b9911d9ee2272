// Gray images through Netpbm: the rows as Netpbm holds them (row pointers to
// `gray` samples) with width, height and maxval, owned for the run.
// Netpbm reports a damaged image itself ("<program>: ..." and status 1).
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

extern "C" {
#include <netpbm/pgm.h>
}

class gray_image {
public:
    gray_image() = default;
    gray_image(int cols, int rows, gray maxval);  // all samples 0
    // Rows allocated for a caller that writes each before it reads it.
    static gray_image unfilled(int cols, int rows, gray maxval);
    gray_image(gray_image&& o) noexcept = default;
    gray_image& operator=(gray_image&& o) noexcept = default;
    gray_image(const gray_image&) = delete;
    gray_image& operator=(const gray_image&) = delete;

    int cols() const { return cols_; }
    int rows() const { return static_cast<int>(row_ptrs_.size()); }
    gray maxval() const { return maxval_; }
    gray* operator[](int r) { return row_ptrs_[static_cast<std::size_t>(r)]; }
    const gray* operator[](int r) const { return row_ptrs_[static_cast<std::size_t>(r)]; }
    gray** data() { return row_ptrs_.data(); }
    const gray* const* data() const { return row_ptrs_.data(); }

    // Appends one row of cols samples, not filled, and returns it: the
    // readers grow an image row by row as the input delivers them, and
    // Netpbm fills each row, so that a header promising more than the file
    // holds costs no memory. A row that cannot be had ends the run.
    gray* add_row();

private:
    std::vector<std::unique_ptr<gray[]>> samples_;  // one block per row
    std::vector<gray*> row_ptrs_;             // samples_[r].get(), Netpbm's view
    int cols_ = 0;
    gray maxval_ = 0;
};

// Handles Netpbm's own options and removes them from the arguments, and
// lets Netpbm's error texts print as Netpbm prints them but for a header cut
// at max_header_bytes, which gets its own line; call first thing in main of
// an image program.
void image_program_init(int* argc, char** argv);

// Reads one PGM (plain or raw) image; `name` names it in messages.
gray_image read_gray_image(std::FILE* in, const char* name);

// The same in two steps, for programs that compare the headers of two
// images before reading any row.
struct pgm_header {
    int cols = 0;
    int rows = 0;
    gray maxval = 0;
    int format = 0;
};
// Longest image header read, comments included. A header is a magic
// number, three numbers and what comment lines an image tool writes: well
// under a kilobyte in practice; the bound takes any real header and ends a
// header that never ends (a comment from a device or a pipe without end)
// after a read of under a millisecond.
constexpr std::size_t max_header_bytes = 65536;
// Reads the header through Netpbm, never more of the stream than Netpbm
// takes, so the rows follow on `in` as they stand. Refuses a header longer
// than max_header_bytes ("image header of <name> longer than 65536 bytes")
// and an image with 0 columns or 0 rows.
pgm_header read_pgm_header(std::FILE* in, const char* name);
// How a program uses an image's samples: the marking rules work on 8-bit
// samples 0..255, so an embedder takes maxval 255 only; a measuring tool
// (extractor, detector, difference tool) takes any maxval up to 255.
enum class sample_use { measure, mark };
// Refuses a header whose maxval the use does not take, naming the
// conversion: "<what> image <name> has maxval <m>, above 255: convert it
// with pamdepth 255" (or ", not 255:" for a marked image).
void check_sample_depth(const pgm_header& h, sample_use use, const char* what, const char* name);
// Reads the rows that the header describes, allocating each as it arrives.
gray_image read_gray_rows(std::FILE* in, const pgm_header& h);
// Reads the next row of an image whose header is read into `row` (h.cols
// samples), for programs that work through an image a few rows at a time.
void read_gray_row(std::FILE* in, const pgm_header& h, gray* row);

// An image and its original, of one size.
struct gray_image_pair {
    gray_image input;
    gray_image original;
};

// Refuses two headers whose widths or heights differ: "input image <input
// name> does not match dimensions of original image <original name>".
void check_same_size(const pgm_header& input, const pgm_header& original, const char* input_name,
                     const char* original_name);

// Reads the input header, then the original's, and compares the sizes
// before any row is read; then reads both images row by row in turn
// (each row allocated as it arrives), input row i, then original row i, so that the file that
// ends first is the one whose read error ends the run. Closes neither
// stream.
gray_image_pair read_image_pair(std::FILE* input, const char* input_name, std::FILE* original,
                                const char* original_name);
// The second half of it, for headers already read and compared: allocates
// both images and reads their rows in turn.
gray_image_pair read_rows_in_turn(std::FILE* input, const pgm_header& in_header,
                                  std::FILE* original, const pgm_header& orig_header);

// Writes the image in raw form with the given maxval (the input's, as a rule).
void write_gray_image(std::FILE* out, const gray_image& img, gray maxval);
// The same in steps, for an image written a few rows at a time: the raw
// header, then each row of `cols` samples in turn.
void write_pgm_header(std::FILE* out, int cols, int rows, gray maxval);
void write_gray_row(std::FILE* out, const gray* row, int cols, gray maxval);

// Opens a named image or output file in binary mode; a name over 255
// characters or a file that cannot be opened ends the run with
// "unable to open <what> file <name>" (what: "input", "original", "output").
std::FILE* open_image_file(const char* name, const char* what, bool for_writing);

// The same for an option that may be given again, in an fopen mode of the
// caller's: the stream that an earlier use opened (not a standard stream) is
// closed first, so the last file named wins.
void reopen_option_file(std::FILE*& f, const char* name, const char* mode, const char* what);
