/*
 * Reads glyphs out of a font image held in memory. The constructor accepts only an image with a
 * complete header and offset table, which lets later table reads go without a length check.
 * GetGlyphInfo and GetGlyphBits both go through GetGlyphPtr, which checks that a record lies
 * wholly inside the image before they read it.
 */
#include "graphics/Font.h"

#include <cstring>

#include "base/CRC.h"
#include "base/LZSS2.h"
#include "graphics/FontFile.h"
#include "host/Log.h"

namespace rinto {

std::unique_ptr<Font> g_sysFont;

Font::Font(const void* data, unsigned size) {
    // The least size is 16 + 65536 × 4 = 262160 bytes.
    if (!data || size < FontFile::kRecordsOffset) {
        host::Log("Font : file too short (%u bytes)\n", size);
        return;
    }
    data_ = Buffer(data, size);
    if (data_.IsEmpty()) return;
    // The range checks in GetGlyphPtr measure against this size.
    data_.size = size;  // Buffer(…, 0) would report 1
    ascent_ = FontFile::ReadU16(data_.data + FontFile::kAscentOffset);
    descent_ = FontFile::ReadU16(data_.data + FontFile::kDescentOffset);
    hash_ = CalcCRC(data_.data + FontFile::kOffsetTableOffset, FontFile::kOffsetTableBytes, 0);
    valid_ = true;
}

const u8* Font::GetGlyphPtr(char32_t code) const {
    if (!valid_) return nullptr;
    if (code >= FontFile::kCodeCount) code = 0;
    // Each entry takes 4 bytes, so code 0x41 is read at 16 + 65 × 4 = 276. The subtraction in the
    // range check below cannot wrap, as a valid image is far longer than a glyph header.
    const u32 offset = FontFile::ReadU32(data_.data + FontFile::kOffsetTableOffset + code * 4);
    if (offset == 0) return nullptr;
    // Records live after the table; one pointing elsewhere or past the end is a broken file.
    if (offset < FontFile::kRecordsOffset || offset > data_.size - FontFile::kGlyphHeaderBytes) {
        return nullptr;
    }
    const u8* record = data_.data + offset;
    const FontFile::GlyphHeader header = FontFile::ReadGlyphHeader(record);
    const u32 stored = header.compressedBytes ? header.compressedBytes
                                              : FontFile::LevelBytes(header.bitmapWidth, header.bitmapHeight);
    // Subtracting avoids an overflowing sum. In an image of 262200 bytes a record at 262160 has 30
    // bytes left for its bitmaps, so 31 are refused.
    if (stored > data_.size - offset - FontFile::kGlyphHeaderBytes) return nullptr;
    return record;
}

// On failure `info` is left untouched. For codes above 0xFFFF, info.code keeps the requested value
// although the metrics come from entry 0.
bool Font::GetGlyphInfo(GlyphInfo& info, char32_t code) const {
    const u8* record = GetGlyphPtr(code);
    if (!record) return false;
    const FontFile::GlyphHeader header = FontFile::ReadGlyphHeader(record);
    info.code = code;
    info.bearingX = header.bearingX;
    info.bearingY = header.bearingY;
    info.width = header.boxWidth;
    info.height = header.boxHeight;
    info.advance = header.advance;
    info.bitmapWidth = header.bitmapWidth;
    info.bitmapHeight = header.bitmapHeight;
    info.bitsBytes = FontFile::LevelBytes(header.bitmapWidth, header.bitmapHeight);
    return true;
}

bool Font::GetGlyphBits(void* dst, char32_t code) const {
    const u8* record = GetGlyphPtr(code);
    if (!record) return false;
    const FontFile::GlyphHeader header = FontFile::ReadGlyphHeader(record);
    const u32 bytes = FontFile::LevelBytes(header.bitmapWidth, header.bitmapHeight);
    // A space has no bitmap; an empty buffer may then come as a null pointer.
    if (bytes == 0) return true;
    if (!dst) return false;
    const u8* bits = record + FontFile::kGlyphHeaderBytes;
    if (header.compressedBytes == 0) {
        std::memcpy(dst, bits, bytes);
        return true;
    }
    // The destination size is passed as the limit. A short result counts as failure, and `dst` may
    // then already hold part of the glyph.
    const u32 written = LZSS2::Decode(dst, bytes, bits, header.compressedBytes, FontFile::kLzssOffsetBits);
    if (written != bytes) {
        host::Log("Font : glyph U+%04X does not decode (%u of %u bytes)\n", static_cast<unsigned>(code),
                  written, bytes);
        return false;
    }
    return true;
}

}  // namespace rinto
