/*
 * Checks the pixel copy routines on small hand-made buffers whose source and destination strides
 * mostly differ. The expected bytes show both that the right data arrives and that row padding is
 * neither read as pixels nor overwritten. The three routines are a plain copy, a copy that
 * rebuilds rows from differences, and a palette lookup with an optional alpha plane.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/PixelCopy.h"

namespace rinto {
namespace {

TEST(PixelCopyTest, CopyBitsKeepsEachStrideAndLeavesPaddingAlone) {
    const std::vector<uint8_t> src = {1, 2, 3, 9, 4, 5, 6, 9};  // 3 bytes a row, stride 4
    std::vector<uint8_t> dst(10, 0xEE);                         // stride 5
    // The arguments run destination and stride, source and stride, then bytes per row and rows.
    // The 9s must not be copied, and the 0xEE bytes must survive.
    CopyBits(dst.data(), 5, src.data(), 4, 3, 2);
    EXPECT_EQ(dst, (std::vector<uint8_t>{1, 2, 3, 0xEE, 0xEE, 4, 5, 6, 0xEE, 0xEE}));
}

TEST(PixelCopyTest, DiffCopyBitsAddsEachRowToTheOneAboveModulo256) {
    // One pixel wide, source stride 8 (4 bytes of padding a row), destination stride 4.
    const std::vector<uint8_t> src = {250, 10,   0, 255, 0, 0, 0, 0,  //
                                      10,  0xFF, 0, 1,   0, 0, 0, 0,  //
                                      0,   0,    0, 0,   7, 7, 7, 7};
    std::vector<uint8_t> dst(12, 0);
    // Here the width counts pixels of 4 bytes. Row two is 250 + 10 = 260, kept as 4, then 10 + 255
    // = 265, kept as 9, and 255 + 1 wraps to 0. Row three adds zeros and repeats row two; a wrong
    // source stride would pull in padding.
    DiffCopyBits(dst.data(), 4, src.data(), 8, 1, 3);
    EXPECT_EQ(dst, (std::vector<uint8_t>{250, 10, 0, 255, 4, 9, 0, 0, 4, 9, 0, 0}));
}

TEST(PixelCopyTest, DiffCopyBitsWithZeroRowsRepeatsTheFirstRow) {
    // A row is 148 bytes, which is no multiple of 8 or 16, so a copy done in wide blocks has its
    // tail checked too.
    constexpr unsigned kWidth = 37;
    constexpr unsigned kHeight = 9;
    std::vector<uint8_t> src(kWidth * 4 * kHeight, 0);
    // Multiplying by an odd number gives 148 different bytes, so a shifted column cannot match by
    // chance. The later rows stay zero, meaning no change from the row above.
    for (unsigned i = 0; i < kWidth * 4; ++i) src[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> dst(src.size(), 0xAA);
    DiffCopyBits(dst.data(), kWidth * 4, src.data(), kWidth * 4, kWidth, kHeight);
    for (unsigned y = 0; y < kHeight; ++y) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(std::equal(src.begin(), src.begin() + kWidth * 4, dst.begin() + y * kWidth * 4));
    }
}

TEST(PixelCopyTest, ExtCopyBitsLooksUpThePaletteAndTakesTheAlphaPlane) {
    std::vector<uint8_t> palette(1024, 0);
    for (int i = 0; i < 256; ++i) {
        // Each channel depends on the index in its own way, so swapped channels or a wrong entry
        // show up. Index 7, for example, gives 7, 248, 3 and 0x80.
        palette[4 * i] = uint8_t(i);
        palette[4 * i + 1] = uint8_t(255 - i);
        palette[4 * i + 2] = uint8_t(i / 2);
        palette[4 * i + 3] = 0x80;
    }
    // Width 5 reads with a stride of 8; the padding bytes must not show.
    const std::vector<uint8_t> indices = {0,   1,   2, 3, 255, 99, 99, 99,  //
                                          255, 254, 7, 0, 1,   99, 99, 99};
    const std::vector<uint8_t> alpha = {10, 11, 12, 13, 14, 0, 0, 0,  //
                                        20, 21, 22, 23, 24, 0, 0, 0};
    for (bool withAlpha : {false, true}) {
        SCOPED_TRACE(withAlpha ? "alpha plane" : "palette alpha");
        std::vector<uint8_t> dst(2 * 5 * 4, 0);
        // The alpha plane shares the stride of 8 with the indices, while the destination is packed
        // at 20 bytes a row. A null plane means the palette's own alpha is used.
        ExtCopyBits(dst.data(), 20, palette.data(), indices.data(), withAlpha ? alpha.data() : nullptr, 8, 5,
                    2);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 5; ++x) {
                const uint8_t index = indices[y * 8 + x];
                const uint8_t* pixel = &dst[(y * 5 + x) * 4];
                EXPECT_EQ(pixel[0], index);
                EXPECT_EQ(pixel[1], 255 - index);
                EXPECT_EQ(pixel[2], index / 2);
                EXPECT_EQ(pixel[3], withAlpha ? alpha[y * 8 + x] : 0x80);
            }
        }
    }
}

}  // namespace
}  // namespace rinto
