// Image records of the wavelet library: every image and subband is a
// double_image (row-major doubles, sample (x, y) at x + y * width); int_image
// is its integer twin. Also the library's own PGM reader and raw writer and a
// few image utilities. Records are owned through unique_ptr; the constructors
// report error 3 and return an empty pointer when memory runs out.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// Sample storage of double images. Large blocks that an image frees are
// kept (a few at a time) and handed to the next image that fits in one, so
// that a transform of a big image does not map and fault in fresh memory
// level after level.
double* take_sample_block(std::size_t count);
void give_sample_block(double* block, std::size_t count) noexcept;

// For programs that transform one large image: sets the C library's
// allocator to take all memory from its heap and keep what is freed there,
// so that memory freed by one step (an image's rows, a level's bands) is
// reused by the next without being returned to the system and faulted in
// again. Call once at start-up, before the first allocation of size.
// `pool_kept_blocks` keeps the pool of large sample blocks too: the heap
// hands a freed block's memory to smaller requests first (a deeper level's
// bands), so that a later image of the same size, the next decomposition's
// LL band or a reconstruction's, takes fresh pages; the pool keeps the
// block for it. Worth it for a run that decomposes twice or decomposes and
// rebuilds; a single decomposition is better served by the heap alone.
void keep_freed_memory(bool pool_kept_blocks = false);
// After keep_freed_memory, for a program that knows how much memory its run
// will take: grows the heap by `bytes` at once, asks the system to back that
// range but its last large page with large pages, and frees it for the
// allocations to come, so that first touches of the run's memory fault in
// large pages instead of many small ones. `bytes` is best a little under
// the run's peak: memory above it comes in small pages, which cost more
// faults, while a large page is resident whole once touched at all. Does
// nothing when the heap cannot grow so far, when freed memory is not kept,
// or under the address sanitizer (its own heap).
void reserve_heap(std::size_t bytes);

// Elements are left uninitialised unless a value is given (resize(n) of a
// sample_vector does not zero): every user writes a sample before reading it.
template <typename T>
struct sample_allocator {
    using value_type = T;
    sample_allocator() = default;
    template <typename U>
    sample_allocator(const sample_allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return take_sample_block(n); }
    void deallocate(T* p, std::size_t n) noexcept { give_sample_block(p, n); }
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const sample_allocator&, const sample_allocator&) { return true; }
};

using sample_vector = std::vector<double, sample_allocator<double>>;

struct double_image {
    sample_vector data;  // width * height samples
    int width = 0;
    int height = 0;
    double min = 0.0;  // value range, set only by normalise_double_image
    double max = 0.0;
    int size = 0;      // width * height
    int bits = 0;      // 8 for an image read from a PGM file, else 0
};

struct int_image {
    std::vector<int> data;
    int width = 0;
    int height = 0;
    int lo = 0;  // kept zero; no operation reads them
    int hi = 0;
    int size = 0;
    int bits = 0;
};

using double_image_ptr = std::unique_ptr<double_image>;
using int_image_ptr = std::unique_ptr<int_image>;

// Zeroed images; none (after error 3) for negative or too large sizes.
double_image_ptr new_double_image(int width, int height);
// The same without zeroing the samples, for an image whose every sample is
// written before it is read.
double_image_ptr new_unfilled_double_image(int width, int height);
int_image_ptr new_int_image(int width, int height);
// A new image holding the same samples; none after error 3.
double_image_ptr copy_double_image(const double_image& image);
void free_double_image(double_image_ptr image);
void free_int_image(int_image_ptr image);

// PGM files: plain (P2) and raw (P5) read, raw written. None / 0 on failure;
// a file that ends before its last sample is refused.
int_image_ptr read_pgm_int(const char* path);
double_image_ptr read_pgm_double(const char* path);
int write_pgm_double(const char* path, const double_image& image);

void clear_double_image(double_image& image);

// Copy the whole source into the destination at (x, y); samples that would
// fall outside the destination are skipped.
void paste_double_image(double_image& dst, const double_image& src, int x, int y);
void paste_int_image(int_image& dst, const int_image& src, int x, int y);
// Fill the destination from the source block at (x, y); destination samples
// whose source lies outside the source are left as they are.
void cut_double_image(double_image& dst, const double_image& src, int x, int y);
// Copies `rows` runs of `count` samples from src (sx, sy + r) to dst (dx, dy + r);
// each run is clipped to both images.
void copy_double_block(double_image& dst, int dx, int dy, const double_image& src, int sx,
                       int sy, int count, int rows);

double_image_ptr int_to_double_image(const int_image& image);
int_image_ptr double_to_int_image(const double_image& image);

// Rescales the samples in place to 0 .. n; an all-zero image stays 0.
void normalise_double_image(double_image& image, double n);
// New image of every sample times 255 / (largest magnitude); all zero stays 0.
double_image_ptr scale_to_peak(const double_image& image);
// New image b - a; none when either is missing or the sizes differ.
double_image_ptr double_image_difference(const double_image* a, const double_image* b);

struct image_stats {
    double min = 0.0;
    double max = 0.0;
    double mean = 0.0;
    double variance = 0.0;
    double rms = 0.0;
};

// An image without samples gives all zero.
void double_image_stats(const double_image& image, image_stats& stats);
void int_image_stats(const int_image& image, unsigned& min, unsigned& max, double& mean,
                     double& variance);

// Zig-zag walk over a width x height grid, starting at (0, 0).
struct zigzag_scan {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int direction = 0;
};

void zigzag_init(zigzag_scan& scan, int width, int height);
void zigzag_next(zigzag_scan& scan);
