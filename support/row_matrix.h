// A matrix of rows x cols values as row pointers into one contiguous,
// row-major block: m[r][c] and m.data()[r * cols + c] reach the same element.
// Shared shape of the integer matrices (imatrix) and the double matrices of
// the block DCT library (dmatrix). Elements start as 0.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

template <typename T>
class row_matrix {
public:
    row_matrix() = default;

    // An empty (false) matrix when the sizes are negative, overflow or the
    // memory cannot be had.
    static row_matrix make(int cols, int rows)
    {
        row_matrix m;
        if (cols < 0 || rows < 0)
            return m;
        const auto c = static_cast<std::size_t>(cols);
        const auto r = static_cast<std::size_t>(rows);
        if (c != 0 && r > std::numeric_limits<std::size_t>::max() / sizeof(T) / c)
            return m;
        if (c != 0 && r > m.block_.max_size() / c)
            return m;  // beyond what a vector can hold (it would throw length_error)
        try {
            m.block_.assign(c * r, T{});
            m.rows_.resize(r);
        } catch (const std::bad_alloc&) {
            return row_matrix{};
        }
        for (std::size_t i = 0; i < r; ++i)
            m.rows_[i] = m.block_.data() + i * c;
        m.cols_ = cols;
        m.nrows_ = rows;
        m.valid_ = true;
        return m;
    }

    row_matrix(row_matrix&&) noexcept = default;
    row_matrix& operator=(row_matrix&&) noexcept = default;
    row_matrix(const row_matrix&) = delete;
    row_matrix& operator=(const row_matrix&) = delete;

    explicit operator bool() const { return valid_; }
    T* operator[](int r) { return rows_[static_cast<std::size_t>(r)]; }
    const T* operator[](int r) const { return rows_[static_cast<std::size_t>(r)]; }
    T* data() { return block_.data(); }
    const T* data() const { return block_.data(); }
    int cols() const { return cols_; }
    int rows() const { return nrows_; }

    void release()
    {
        *this = row_matrix{};
    }

private:
    std::vector<T> block_;
    std::vector<T*> rows_;
    int cols_ = 0;
    int nrows_ = 0;
    bool valid_ = false;
};
