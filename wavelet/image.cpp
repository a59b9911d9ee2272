#include "image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>

#include "error.h"

namespace {

// Sample count of a width x height image, or -1 when a side is negative or
// the count does not fit the record's int size.
long long sample_count(int width, int height)
{
    if (width < 0 || height < 0)
        return -1;
    const long long n = static_cast<long long>(width) * height;
    return n > INT_MAX ? -1 : n;
}

// A width x height image, its samples zeroed or (`zeroed` false) left as
// the allocation gives them.
template <typename Image>
std::unique_ptr<Image> new_image(int width, int height, bool zeroed = true)
{
    const long long n = sample_count(width, height);
    std::unique_ptr<Image> image(n < 0 ? nullptr : new (std::nothrow) Image);
    if (image) {
        try {
            if (zeroed)
                image->data.assign(static_cast<std::size_t>(n), 0);
            else
                image->data.resize(static_cast<std::size_t>(n));
        } catch (const std::bad_alloc&) {
            image.reset();
        }
    }
    if (!image) {
        print_error(error_text(wavelet_error_memory));
        return nullptr;
    }
    image->width = width;
    image->height = height;
    image->size = static_cast<int>(n);
    return image;
}

template <typename Image>
void paste_image(Image& dst, const Image& src, int x, int y)
{
    for (int i = 0; i < src.height; ++i) {
        const long long dy = static_cast<long long>(y) + i;
        if (dy < 0 || dy >= dst.height)
            continue;
        for (int j = 0; j < src.width; ++j) {
            const long long dx = static_cast<long long>(x) + j;
            if (dx < 0 || dx >= dst.width)
                continue;
            dst.data[static_cast<std::size_t>(dx + dy * dst.width)] =
                src.data[static_cast<std::size_t>(j) + static_cast<std::size_t>(i) * src.width];
        }
    }
}

// Largest side the PGM reader accepts, and largest sample count.
constexpr int max_pgm_side = 1 << 16;
constexpr long long max_pgm_samples = 1LL << 28;

// Longest run of white space and comments before a number, and longest
// number: past either the file counts as ended, so that a file of endless
// blanks, comment text or digits is not read on to its end.
constexpr int pgm_text_max = 4096;

// Reads the rest of a comment line, its newline included, or up to the end
// of the file; false when the comment passes pgm_text_max characters.
bool skip_comment(std::FILE* in)
{
    for (int n = 0; n <= pgm_text_max; ++n) {
        const int c = std::fgetc(in);
        if (c == '\n' || c == EOF)
            return true;
    }
    return false;
}

// Reads one decimal number of a PGM header or plain body. A '#' starts a
// comment that runs to the end of its line and counts as one line end; tabs,
// line feeds and spaces are skipped. Any other first character gives 0. The
// first character after the digits is consumed. Saturates at INT_MAX.
// `ended`, when given, is set when the file ends before a digit, or when the
// white space, a comment or the number passes pgm_text_max characters (the
// number then gives 0).
int read_pgm_number(std::FILE* in, bool* ended = nullptr)
{
    const auto end_of_text = [ended] {
        if (ended)
            *ended = true;
        return 0;
    };
    int c = std::fgetc(in);
    for (int skipped = 0;; ++skipped) {
        if (skipped > pgm_text_max)
            return end_of_text();
        if (c == '#') {
            if (!skip_comment(in))
                return end_of_text();
            c = '\n';
        }
        if (c != ' ' && c != '\t' && c != '\n')
            break;
        c = std::fgetc(in);
    }
    if (c < '0' || c > '9') {
        if (ended && c == EOF)
            *ended = true;
        return 0;
    }
    long long value = 0;
    for (int digits = 0; c >= '0' && c <= '9'; ++digits) {
        if (digits == pgm_text_max)
            return end_of_text();
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            value = INT_MAX;
        c = std::fgetc(in);
    }
    if (c == '#' && !skip_comment(in) && ended)
        *ended = true;
    return static_cast<int>(value);
}

// Rounds to the nearest byte value, clipping in double first (NaN gives 0).
int clip_to_byte(double v)
{
    const double r = std::floor(v + 0.5);
    if (!(r >= 0.0))
        return 0;
    return r > 255.0 ? 255 : static_cast<int>(r);
}

// The value an int image holds for v: its integer part toward zero,
// saturated to the int range (NaN gives 0), so that no double reaches an
// undefined conversion.
int int_image_value(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

// Large blocks: this many samples (2 MiB) and more. Freed ones are kept, at
// most kept_blocks at a time, for the next request that fits: a kept block
// serves a request of at least half its size, so its pages, already faulted
// in, are reused instead of fresh ones.
constexpr std::size_t large_block = std::size_t{1} << 18;
constexpr std::size_t kept_blocks = 8;

struct large_block_record {
    double* block = nullptr;
    std::size_t capacity = 0;  // samples
    bool in_use = false;
};

double* map_large_block(std::size_t capacity)
{
    return std::allocator<double>().allocate(capacity);
}

void unmap_large_block(double* block, std::size_t capacity) noexcept
{
    std::allocator<double>().deallocate(block, capacity);
}

// Images that outlive the pool at the end of the run free their blocks directly.
constinit bool pool_open = false;
// Set by keep_freed_memory: the C library's heap reuses freed blocks for any
// later request, samples or not, so the pool, which holds them for samples
// only, keeps none unless the program asks it to (pool_kept_blocks).
constinit bool heap_keeps = false;
constinit bool pool_keeps = true;

struct block_pool {
    std::vector<large_block_record> blocks;  // in use and kept
    block_pool() { pool_open = true; }
    ~block_pool()
    {
        pool_open = false;
        for (const large_block_record& b : blocks)
            if (!b.in_use)
                unmap_large_block(b.block, b.capacity);
    }
    block_pool(const block_pool&) = delete;
    block_pool& operator=(const block_pool&) = delete;

    std::size_t kept() const
    {
        std::size_t n = 0;
        for (const large_block_record& b : blocks)
            n += b.in_use ? 0 : 1;
        return n;
    }
};

block_pool pool;

double* take_large_block(std::size_t count)
{
    large_block_record* best = nullptr;
    for (large_block_record& b : pool.blocks)
        if (!b.in_use && b.capacity >= count && b.capacity / 2 <= count &&
            (!best || b.capacity < best->capacity))
            best = &b;
    if (best) {
        best->in_use = true;
        return best->block;
    }
    pool.blocks.reserve(pool.blocks.size() + 1);  // before mapping: nothing to undo after
    double* block = map_large_block(count);
    pool.blocks.push_back({block, count, true});
    return block;
}

void give_large_block(double* block, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < pool.blocks.size(); ++i) {
        large_block_record& b = pool.blocks[i];
        if (b.block != block)
            continue;
        if (pool_keeps && pool.kept() < kept_blocks) {
            b.in_use = false;
        } else {
            unmap_large_block(block, b.capacity);
            pool.blocks.erase(pool.blocks.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
    unmap_large_block(block, count);  // not taken through the pool
}

} // namespace

void keep_freed_memory(bool pool_kept_blocks)
{
    mallopt(M_MMAP_MAX, 0);                // no block of its own mapping, returned when freed
    mallopt(M_TRIM_THRESHOLD, INT_MAX);    // the heap's free top stays
    heap_keeps = true;
    pool_keeps = pool_kept_blocks;
}

void reserve_heap(std::size_t bytes)
{
    // The freed range must stay below the trim threshold to stay in the heap.
    constexpr std::size_t large_page = std::size_t{1} << 21;
    constexpr std::size_t most = static_cast<std::size_t>(INT_MAX) - (std::size_t{64} << 20);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator keeps its own heap: a reservation would
    // only fill its shadow memory.
    return;
#endif
    if (!heap_keeps || bytes < 4 * large_page)
        return;
    bytes = std::min(bytes, most);
    void* const block = ::operator new(bytes, std::nothrow);
    if (!block)
        return;
    const auto first = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t start = (first + large_page - 1) & ~(large_page - 1);
    // The last large page of the range is left to small pages: the top of
    // the run's memory then never holds a large page mostly untouched.
    const std::uintptr_t end = ((first + bytes) & ~(large_page - 1)) - large_page;
    if (end > start)  // advice only: a refusal leaves small pages
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    ::operator delete(block);
}

double* take_sample_block(std::size_t count)
{
    if (count >= large_block)
        return pool_open && pool_keeps ? take_large_block(count) : map_large_block(count);
    return std::allocator<double>().allocate(count);
}

void give_sample_block(double* block, std::size_t count) noexcept
{
    if (!block)
        return;
    if (count < large_block)
        std::allocator<double>().deallocate(block, count);
    else if (pool_open)
        give_large_block(block, count);
    else
        unmap_large_block(block, count);
}

double_image_ptr new_double_image(int width, int height)
{
    return new_image<double_image>(width, height);
}

double_image_ptr new_unfilled_double_image(int width, int height)
{
    return new_image<double_image>(width, height, false);
}

int_image_ptr new_int_image(int width, int height)
{
    return new_image<int_image>(width, height);
}

double_image_ptr copy_double_image(const double_image& image)
{
    double_image_ptr copy = new_double_image(image.width, image.height);
    if (copy) {
        copy->data = image.data;
        copy->min = image.min;
        copy->max = image.max;
        copy->bits = image.bits;
    }
    return copy;
}

void free_double_image(double_image_ptr image)
{
    image.reset();
}

void free_int_image(int_image_ptr image)
{
    image.reset();
}

int_image_ptr read_pgm_int(const char* path)
{
    std::FILE* in = std::fopen(path, "rb");
    if (!in) {
        print_error(error_text(wavelet_error_open));
        return nullptr;
    }
    struct closer {
        std::FILE* f;
        ~closer() { std::fclose(f); }
    } close_in{in};

    const int p = std::fgetc(in);
    const int form = std::fgetc(in);
    if (p != 'P' || (form != '5' && form != '2')) {
        print_error(error_text(wavelet_error_pgm_header));
        return nullptr;
    }
    const int width = read_pgm_number(in);
    const int height = read_pgm_number(in);
    if (width == 0 || height == 0 || width > max_pgm_side || height > max_pgm_side ||
        static_cast<long long>(width) * height > max_pgm_samples) {
        print_error(error_text(wavelet_error_pgm_header));
        return nullptr;
    }
    bool header_ended = false;
    read_pgm_number(in, &header_ended);  // maximum value, not used
    if (header_ended) {
        print_error(error_text(wavelet_error_pgm_header));
        return nullptr;
    }

    // The samples are gathered as they arrive and the image is made only
    // once all are there: a file that ends early is refused, without
    // memory taken for the samples its header promised.
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<int> samples;
    try {
        samples.reserve(std::min(count, std::size_t{1} << 16));
        bool ended = false;
        while (samples.size() < count) {
            const int sample = form == '5' ? std::fgetc(in) : read_pgm_number(in, &ended);
            if (sample == EOF || ended) {
                print_error(error_text(wavelet_error_pgm_header));
                return nullptr;
            }
            samples.push_back(sample);
        }
    } catch (const std::bad_alloc&) {
        print_error(error_text(wavelet_error_memory));
        return nullptr;
    }
    int_image_ptr image = new_int_image(width, height);
    if (!image)
        return nullptr;
    image->bits = 8;
    image->data = std::move(samples);
    return image;
}

double_image_ptr read_pgm_double(const char* path)
{
    const int_image_ptr image = read_pgm_int(path);
    return image ? int_to_double_image(*image) : nullptr;
}

int write_pgm_double(const char* path, const double_image& image)
{
    std::FILE* out = std::fopen(path, "wb");
    if (!out) {
        print_error(error_text(wavelet_error_open));
        return 0;
    }
    std::fprintf(out, "P5\n%d %d\n%d ", image.width, image.height, 255);
    for (const double v : image.data)
        std::fputc(clip_to_byte(v), out);
    const bool written = !std::ferror(out);
    if (std::fclose(out) != 0 || !written) {
        print_error(error_text(8));
        return 0;
    }
    return 1;
}

void clear_double_image(double_image& image)
{
    for (double& v : image.data)
        v = 0.0;
}

void paste_double_image(double_image& dst, const double_image& src, int x, int y)
{
    paste_image(dst, src, x, y);
}

void paste_int_image(int_image& dst, const int_image& src, int x, int y)
{
    paste_image(dst, src, x, y);
}

void cut_double_image(double_image& dst, const double_image& src, int x, int y)
{
    for (int i = 0; i < dst.height; ++i)
        for (int j = 0; j < dst.width; ++j) {
            const long long sx = static_cast<long long>(x) + j;
            const long long sy = static_cast<long long>(y) + i;
            if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height)
                continue;
            dst.data[static_cast<std::size_t>(j) + static_cast<std::size_t>(i) * dst.width] =
                src.data[static_cast<std::size_t>(sx + sy * src.width)];
        }
}

void copy_double_block(double_image& dst, int dx, int dy, const double_image& src, int sx,
                       int sy, int count, int rows)
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < count; ++c) {
            const long long tx = static_cast<long long>(dx) + c;
            const long long ty = static_cast<long long>(dy) + r;
            const long long fx = static_cast<long long>(sx) + c;
            const long long fy = static_cast<long long>(sy) + r;
            if (tx < 0 || ty < 0 || tx >= dst.width || ty >= dst.height || fx < 0 || fy < 0 ||
                fx >= src.width || fy >= src.height)
                continue;
            dst.data[static_cast<std::size_t>(tx + ty * dst.width)] =
                src.data[static_cast<std::size_t>(fx + fy * src.width)];
        }
}

double_image_ptr int_to_double_image(const int_image& image)
{
    double_image_ptr result = new_double_image(image.width, image.height);
    if (!result) {
        print_error(error_text(wavelet_error_memory));
        return nullptr;
    }
    for (std::size_t i = 0; i < image.data.size(); ++i)
        result->data[i] = image.data[i];
    result->bits = image.bits;
    return result;
}

int_image_ptr double_to_int_image(const double_image& image)
{
    int_image_ptr result = new_int_image(image.width, image.height);
    if (!result)
        return nullptr;
    const long long lo = int_image_value(image.min);
    const long long hi = int_image_value(image.max);
    const long long factor = lo == hi ? 1 : 255 / (hi - lo);
    for (std::size_t i = 0; i < image.data.size(); ++i)
        result->data[i] =
            int_image_value((image.data[i] - static_cast<double>(lo)) * factor + 0.5);
    result->bits = image.bits;
    return result;
}

void normalise_double_image(double_image& image, double n)
{
    double lo = 0.0;
    double hi = 0.0;
    for (const double v : image.data) {
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
    }
    if (hi != lo)
        for (double& v : image.data)
            v = (v - lo) * n / (hi - lo);
    image.min = 0.0;
    image.max = n;
}

double_image_ptr scale_to_peak(const double_image& image)
{
    image_stats stats;
    double_image_stats(image, stats);
    const double peak = std::fmax(std::fabs(stats.min), std::fabs(stats.max));
    double_image_ptr result = new_double_image(image.width, image.height);
    if (!result || peak == 0.0)
        return result;
    const double factor = 255.0 / peak;
    for (std::size_t i = 0; i < image.data.size(); ++i)
        result->data[i] = image.data[i] * factor;
    return result;
}

double_image_ptr double_image_difference(const double_image* a, const double_image* b)
{
    if (!a || !b || a->width != b->width || a->height != b->height)
        return nullptr;
    double_image_ptr result = new_double_image(a->width, a->height);
    if (!result)
        return nullptr;
    for (std::size_t i = 0; i < a->data.size(); ++i)
        result->data[i] = b->data[i] - a->data[i];
    return result;
}

void double_image_stats(const double_image& image, image_stats& stats)
{
    stats = image_stats{};
    if (image.data.empty())
        return;
    stats.min = stats.max = image.data[0];
    double sum = 0.0;
    double squares = 0.0;
    for (const double v : image.data) {
        if (v < stats.min)
            stats.min = v;
        if (v > stats.max)
            stats.max = v;
        sum += v;
        squares += v * v;
    }
    stats.mean = sum / image.width / image.height;
    stats.variance = squares / image.width / image.height - stats.mean * stats.mean;
    stats.rms = std::sqrt(squares / image.width / image.height);
}

void int_image_stats(const int_image& image, unsigned& min, unsigned& max, double& mean,
                     double& variance)
{
    min = max = 0;
    mean = variance = 0.0;
    if (image.data.empty())
        return;
    min = max = static_cast<unsigned>(image.data[0]);
    double sum = 0.0;
    double squares = 0.0;
    for (const int sample : image.data) {
        const unsigned v = static_cast<unsigned>(sample);
        if (v < min)
            min = v;
        if (v > max)
            max = v;
        sum += v;
        squares += static_cast<double>(v) * v;
    }
    mean = sum / image.width / image.height;
    variance = squares / image.width / image.height - mean * mean;
}

void zigzag_init(zigzag_scan& scan, int width, int height)
{
    scan = zigzag_scan{0, 0, width, height, 0};
}

void zigzag_next(zigzag_scan& scan)
{
    const int w = scan.width;
    const int h = scan.height;
    if (scan.direction == 0) {
        if (scan.y == 0) {
            if (scan.x == w - 1)
                scan.y = 1;
            else
                ++scan.x;
            scan.direction = 1;
        } else if (scan.x == w - 1) {
            ++scan.y;
            scan.direction = 1;
        } else {
            ++scan.x;
            --scan.y;
        }
    } else {
        if (scan.x == 0) {
            if (scan.y == h - 1)
                scan.x = 1;
            else
                ++scan.y;
            scan.direction = 0;
        } else if (scan.y == h - 1) {
            ++scan.x;
            scan.direction = 0;
        } else {
            --scan.x;
            ++scan.y;
        }
    }
}
