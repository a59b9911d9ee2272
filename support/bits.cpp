/*
 * Holds three static bit buffers and reads or writes single bits in them, the numbered functions
 * passing their own buffer to get_bit and set_bit. Bits persist until overwritten or cleared, so
 * stale ones remain when a buffer is reused.
 */
#include "bits.h"

namespace {
bit_buffer buffer1{};
bit_buffer buffer2{};
bit_buffer buffer3{};
}  // namespace

bit_buffer& bits1() { return buffer1; }
bit_buffer& bits2() { return buffer2; }
bit_buffer& bits3() { return buffer3; }

int zero_bytes(unsigned char* p, unsigned count)
{
    for (unsigned k = 0; k < count; ++k)
        p[k] = 0;
    return static_cast<int>(count);
}

int get_bit(const bit_buffer& b, int i) { return (b[static_cast<unsigned>(i) / 8] >> (i % 8)) & 1; }

void set_bit(bit_buffer& b, int i, int v)
{
    unsigned char& byte = b[static_cast<unsigned>(i) / 8];
    // For i = 10 this is 1 << 2 = 4, applied to byte 1; OR sets that bit, AND with the complement
    // clears it.
    const auto mask = static_cast<unsigned char>(1u << (i % 8));
    if (v != 0)
        byte = static_cast<unsigned char>(byte | mask);
    else
        byte = static_cast<unsigned char>(byte & ~mask);
}

void clear_bits1() { zero_bytes(buffer1.data(), bit_buffer_bytes); }
void clear_bits2() { zero_bytes(buffer2.data(), bit_buffer_bytes); }
void clear_bits3() { zero_bytes(buffer3.data(), bit_buffer_bytes); }
int get_bit1(int i) { return get_bit(buffer1, i); }
int get_bit2(int i) { return get_bit(buffer2, i); }
int get_bit3(int i) { return get_bit(buffer3, i); }
void set_bit1(int i, int v) { set_bit(buffer1, i, v); }
void set_bit2(int i, int v) { set_bit(buffer2, i, v); }
void set_bit3(int i, int v) { set_bit(buffer3, i, v); }
