/*
 * Turns the bytes of one block record into checked fields, and on request into four-byte pixels.
 * Open does the range checks once and sets record_ last, so a non-null record_ means that the
 * later pointer arithmetic of GetRect and Decode stays inside the record. Decode takes the pixel
 * data as stored or unpacks them into the scratch buffer first, then converts direct or palette
 * pixels. Sizes are computed in 64 bits until they are known to fit.
 */
#include "layers/PictureBlock.h"

#include "base/LZSS2.h"
#include "graphics/PixelCopy.h"
#include "host/Log.h"

namespace rinto {
namespace {

u16 ReadU16(const u8* p) {
    return static_cast<u16>(p[0] | p[1] << 8);
}
// Each byte is widened to u32 before its shift; as an int, a top byte of 0x80 or more shifted by
// 24 would not fit. Reading by bytes also needs no alignment.
u32 ReadU32(const u8* p) {
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

// LZSS2 with 12 offset bits turns 17 bytes (a flag byte and eight references) into at most
// 8 x 18 bytes; more than 9 times the input can never be produced.
constexpr u64 kMaxExpansion = 9;

}  // namespace

// For example, 5 x 2 palette pixels have a stride of 8 and planes of 16 bytes: 1024 + 32 = 1056
// bytes with alpha, 1040 without. FLAG_NO_ALPHA_PLANE alone changes nothing, as direct pixels
// return first.
u64 PictureBlock::StoredBytes(u16 flags, u32 width, u32 height) {
    if ((flags & FLAG_PALETTE) == 0) return u64(width) * 4 * height;
    const u64 plane = u64(IndexStride(width)) * height;
    return kPaletteBytes + ((flags & FLAG_NO_ALPHA_PLANE) != 0 ? plane : 2 * plane);
}

// A direct row 5 pixels wide takes 20 bytes and is counted as 32 here. Palette data get no such
// slack.
u64 PictureBlock::DecodeBufferBytes(u16 flags, u32 width, u32 height) {
    if ((flags & FLAG_PALETTE) == 0) return ((u64(width) * 4 + 15) & ~u64(15)) * height;
    return StoredBytes(flags, width, height);
}

bool PictureBlock::Open(const void* record, size_t recordBytes) {
    *this = PictureBlock();
    const u8* p = static_cast<const u8*>(record);
    if (p == nullptr || recordBytes < kHeaderBytes) {
        host::Log("picture block: header cut off (%zu bytes)\n", recordBytes);
        return false;
    }
    flags_ = ReadU16(p);
    opaqueCount_ = ReadU16(p + 2);
    translucentCount_ = ReadU16(p + 4);
    const u32 skipWords = ReadU16(p + 6);
    originX_ = static_cast<s16>(ReadU16(p + 8));
    originY_ = static_cast<s16>(ReadU16(p + 10));
    width_ = ReadU16(p + 12);
    height_ = ReadU16(p + 14);
    compressedBytes_ = ReadU32(p + 16);

    // Three rectangles and two skipped words put the pixels at 20 + 24 + 4 = 48. The sum is
    // 64-bit, so 16-bit counts cannot overflow it.
    const u64 pixelOffset = u64(kHeaderBytes) + u64(kRectBytes) * GetRectCount() + 2 * u64(skipWords);
    const u64 stored = StoredBytes(flags_, width_, height_);
    // Without rectangles the pixel data count as empty, whatever the size fields say, because
    // Decode will not touch them.
    const u64 pixelBytes = GetRectCount() == 0 ? 0 : compressedBytes_ != 0 ? compressedBytes_ : stored;
    // The offset is compared first, so the subtraction on the right cannot wrap below zero.
    if (pixelOffset > recordBytes || pixelBytes > recordBytes - pixelOffset) {
        host::Log("picture block: %u rectangles and %llu bytes of pixels do not fit in %zu bytes\n",
                  GetRectCount(), static_cast<unsigned long long>(pixelBytes), recordBytes);
        *this = PictureBlock();
        return false;
    }
    if (GetRectCount() > kMaxRects) {
        host::Log("picture block: %u rectangles, more than %u\n", GetRectCount(), kMaxRects);
        *this = PictureBlock();
        return false;
    }
    if (GetRectCount() != 0 && (width_ == 0 || height_ == 0)) {
        host::Log("picture block: %u rectangles on an empty texture\n", GetRectCount());
        *this = PictureBlock();
        return false;
    }
    // Stops a tiny record from demanding a huge buffer: 100 compressed bytes may claim at most
    // 900, so 16 x 16 direct pixels (1024 bytes) are refused.
    if (compressedBytes_ != 0 && stored > u64(compressedBytes_) * kMaxExpansion) {
        host::Log("picture block: %u compressed bytes cannot hold %u x %u pixels\n", compressedBytes_, width_,
                  height_);
        *this = PictureBlock();
        return false;
    }
    // LZSS2::Decode takes a 32-bit output size.
    if (compressedBytes_ != 0 && DecodeBufferBytes(flags_, width_, height_) > 0xFFFFFFFFu) {
        host::Log("picture block: %u x %u pixels need too large a decode buffer\n", width_, height_);
        *this = PictureBlock();
        return false;
    }
    // Set only after the last check. The failures above leave a default object, whose null record_
    // makes GetRect return zeros and Decode return false.
    record_ = p;
    pixelOffset_ = static_cast<size_t>(pixelOffset);
    pixelBytes_ = static_cast<size_t>(pixelBytes);
    return true;
}

bool PictureBlock::OpenInFile(const u8* file, u32 fileBytes, u32 offset, const char* fileKind) {
    // An offset equal to the file size is refused too, so at least one byte remains and the size
    // passed to Open cannot wrap.
    if (file == nullptr || offset >= fileBytes) {
        *this = PictureBlock();
        host::Log("%s: block offset %u outside the file of %u bytes\n", fileKind, offset, fileBytes);
        return false;
    }
    return Open(file + offset, fileBytes - offset);
}

// Reads the rectangle from the caller's bytes on each call. An index past the end, or a block that
// is not open, gives an all-zero rectangle.
PictureBlock::Rect16 PictureBlock::GetRect(u32 index) const {
    Rect16 rect;
    if (record_ == nullptr || index >= GetRectCount()) return rect;
    const u8* p = record_ + kHeaderBytes + size_t(index) * kRectBytes;
    rect.x0 = ReadU16(p);
    rect.y0 = ReadU16(p + 2);
    rect.x1 = ReadU16(p + 4);
    rect.y1 = ReadU16(p + 6);
    return rect;
}

// Clears `pixels` before anything can fail, so after a false return it is empty and never holds
// the previous block's picture.
bool PictureBlock::Decode(std::vector<u8>& scratch, std::vector<u8>& pixels, PIXELORDER order) const {
    pixels.clear();
    if (record_ == nullptr || GetRectCount() == 0) return record_ != nullptr;
    const u8* data = record_ + pixelOffset_;
    const size_t needed = static_cast<size_t>(StoredBytes(flags_, width_, height_));
    if (compressedBytes_ != 0) {
        const size_t bufferBytes = static_cast<size_t>(DecodeBufferBytes(flags_, width_, height_));
        // The buffer may be larger than this block needs after an earlier one, so the decoder is
        // given bufferBytes as its limit, not scratch.size().
        if (scratch.size() < bufferBytes) scratch.resize(bufferBytes);
        LZSS2::DecodeStatus status = LZSS2::DECODE_END_OF_INPUT;
        const u32 decoded = LZSS2::Decode(scratch.data(), static_cast<u32>(bufferBytes), data,
                                          compressedBytes_, kOffsetBits, &status);
        // Both conditions matter: a short result would leave bytes of an earlier block in the
        // scratch buffer to be shown as pixels, and any other status means that decoding did not
        // stop at the end of its input.
        if (decoded < needed || status != LZSS2::DECODE_END_OF_INPUT) {
            host::Log("picture block: pixel data decompress to %u of %zu bytes\n", decoded, needed);
            return false;
        }
        data = scratch.data();
    }
    pixels.resize(size_t(width_) * 4 * height_);
    if (!IsPalette()) {
        // The source stride is the plain width x 4: the rounding in DecodeBufferBytes only
        // enlarges the buffer and does not pad the rows.
        DiffCopyBits(pixels.data(), width_ * 4, data, width_ * 4, width_, height_, order);
        return true;
    }
    const u32 stride = IndexStride(width_);
    // The order is palette, indices, then alpha. For 5 x 2 pixels the indices start at byte 1024
    // and the alpha plane at 1040; a null alpha pointer stands for a block without that plane.
    const u8* indices = data + kPaletteBytes;
    const u8* alpha = HasAlphaPlane() ? indices + size_t(stride) * height_ : nullptr;
    ExtCopyBits(pixels.data(), width_ * 4, data, indices, alpha, stride, width_, height_, order);
    return true;
}

}  // namespace rinto
