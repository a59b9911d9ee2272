// Bit buffers: 4096 bytes holding 32768 bits, bit i at bit (i mod 8) of byte
// i / 8, least significant bit first. The packed payload of the bit-signature
// and bit-watermark files has the same layout, so programs read and write
// those bytes straight into and out of a buffer.
//
// Every program has three buffers with static storage, all zero at start.
// The operations do not check the index: callers keep it within 0..32767.
#pragma once

#include <array>

constexpr int bit_buffer_bytes = 4096;
constexpr int bit_buffer_bits = 8 * bit_buffer_bytes;

using bit_buffer = std::array<unsigned char, bit_buffer_bytes>;

// The three buffers of the program, for direct access to their bytes.
bit_buffer& bits1();
bit_buffer& bits2();
bit_buffer& bits3();

void clear_bits1();
void clear_bits2();
void clear_bits3();
int get_bit1(int i);
int get_bit2(int i);
int get_bit3(int i);
// Bit i := 1 when v is not 0, else 0; the other bits stay.
void set_bit1(int i, int v);
void set_bit2(int i, int v);
void set_bit3(int i, int v);

// Sets count bytes from p on to 0; returns count.
int zero_bytes(unsigned char* p, unsigned count);

// The same operations on any buffer.
int get_bit(const bit_buffer& b, int i);
void set_bit(bit_buffer& b, int i, int v);
