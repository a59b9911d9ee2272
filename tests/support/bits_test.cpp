/*
 * Checks the three global bit buffers, which keep their contents between tests, so a test clears a
 * buffer before relying on what it holds, and checks the byte-clearing helper.
 */
#include <gtest/gtest.h>

#include "bits.h"

TEST(Bits, SetAnyNonZeroValueAndClearOneBit)
{
    clear_bits1();
    bits1()[1] = 0x81;
    set_bit1(9, 5);
    // Bit 9 is bit 1 of byte 1, so 0x81 becomes 0x83 and the neighbouring bits stay.
    EXPECT_EQ(bits1()[1], 0x83);
    EXPECT_EQ(get_bit1(9), 1);
    set_bit1(9, 0);
    EXPECT_EQ(bits1()[1], 0x81);
    EXPECT_EQ(get_bit1(9), 0);
    clear_bits1();
    set_bit1(9, 5);
    EXPECT_EQ(bits1()[1], 2);
}

TEST(Bits, LeastSignificantFirstUpToTheLastBit)
{
    clear_bits2();
    set_bit2(0, 1);
    set_bit2(8, 1);
    set_bit2(32767, 1);
    EXPECT_EQ(bits2()[0], 1);
    EXPECT_EQ(bits2()[1], 1);
    // Bit 32767 is 4095 * 8 + 7, the top bit of the last byte.
    EXPECT_EQ(bits2()[4095], 0x80);
    EXPECT_EQ(get_bit2(32767), 1);
    EXPECT_EQ(get_bit2(32766), 0);
}

TEST(Bits, UnwrittenBufferReadsZero)
{
    // buffer 3 is written by no other test before this one clears it
    for (int i = 0; i < bit_buffer_bits; ++i)
        ASSERT_EQ(get_bit3(i), 0) << i;
}

TEST(Bits, ClearTouchesOnlyItsBuffer)
{
    clear_bits1();
    clear_bits2();
    set_bit1(100, 1);
    set_bit2(200, 1);
    set_bit3(300, 1);
    clear_bits3();
    EXPECT_EQ(get_bit1(100), 1);
    EXPECT_EQ(get_bit2(200), 1);
    EXPECT_EQ(get_bit3(300), 0);
}

TEST(Bits, ZeroBytes)
{
    unsigned char b[4] = {1, 2, 3, 4};
    EXPECT_EQ(zero_bytes(b, 0), 0);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(zero_bytes(b + 1, 2), 2);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 0);
    EXPECT_EQ(b[3], 4);
}
