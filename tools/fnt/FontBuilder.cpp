/*
 * Collects glyphs one at a time and writes them out as one font file. AddGlyph checks each glyph
 * against the limits of the record's fields and keeps the list sorted by code; Build relies on
 * those checks when it narrows values to bytes and indexes the offset table. For each glyph with a
 * box, Build picks the bitmap size with BitmapSide, lets MakeLevels fill the levels and may
 * compress them before appending the record. Build leaves the collected glyphs unchanged, so it
 * can be called again.
 */
#include "fnt/FontBuilder.h"

#include <algorithm>
#include <cstring>

#include "LZSS2Encoder.h"
#include "graphics/FontFile.h"

namespace rinto::tool {

FontBuilder::FontBuilder(unsigned pixelSize, int ascent, int descent)
    : pixelSize_(pixelSize), ascent_(ascent), descent_(descent) {}

// Doubles from the minimum until the box fits: 20 gives 32, and anything up to 8 gives 8. Build
// does not call it for empty boxes, which would otherwise get 8 as well.
unsigned FontBuilder::BitmapSide(unsigned boxSide) {
    unsigned side = kMinBitmapSide;
    while (side < boxSide) side *= 2;
    return side;
}

bool FontBuilder::AddGlyph(const Glyph& glyph, std::string* error) {
    // Returns false so that each check can return its result directly; a null `error` just drops
    // the message.
    auto fail = [&](const char* what) {
        if (error) {
            char code[16];
            std::snprintf(code, sizeof(code), "U+%04X: ", static_cast<unsigned>(glyph.code));
            *error = std::string(code) + what;
        }
        return false;
    };
    if (glyph.code >= FontFile::kCodeCount) return fail("code point beyond the 16-bit table");
    if (glyph.bearingX < -128 || glyph.bearingX > 127 || glyph.bearingY < -128 || glyph.bearingY > 127) {
        return fail("bearing does not fit a signed byte");
    }
    if (glyph.advance > 255) return fail("advance above 255 pixels");
    if (glyph.boxWidth > kMaxBitmapSide || glyph.boxHeight > kMaxBitmapSide) {
        return fail("glyph larger than 128 pixels");
    }
    if (glyph.coverage.size() != static_cast<std::size_t>(glyph.boxWidth) * glyph.boxHeight) {
        return fail("coverage size does not match the box");
    }
    // Finds the first glyph whose code is not below the new one. That is either the glyph to
    // replace or the place where inserting keeps the order this search depends on.
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), glyph.code,
                               [](const Glyph& g, char32_t code) { return g.code < code; });
    if (it != glyphs_.end() && it->code == glyph.code) {
        *it = glyph;
    } else {
        glyphs_.insert(it, glyph);
    }
    return true;
}

// Width and height must be at least those of the box; the area beyond it stays zero.
std::vector<u8> FontBuilder::MakeLevels(const Glyph& glyph, unsigned width, unsigned height) {
    std::vector<u8> bits(FontFile::LevelBytes(width, height), 0);
    for (unsigned y = 0; y < glyph.boxHeight; ++y) {
        std::memcpy(&bits[static_cast<std::size_t>(y) * width],
                    &glyph.coverage[static_cast<std::size_t>(y) * glyph.boxWidth], glyph.boxWidth);
    }
    // Each smaller level is the rounded 2 × 2 mean of the one before.
    std::size_t source = 0;
    std::size_t target = FontFile::LevelSize(width, height, 0);
    // Levels lie back to back. An 8 × 8 bitmap takes 64, 16, 4 and 1 bytes, starting at 0, 64, 80
    // and 84.
    for (unsigned level = 1; level < FontFile::kLevelCount; ++level) {
        const unsigned sw = width >> (level - 1);
        const unsigned w = width >> level;
        const unsigned h = height >> level;
        for (unsigned y = 0; y < h; ++y) {
            for (unsigned x = 0; x < w; ++x) {
                // `sw` is the row length of the source level, so p[sw] is the pixel below p[0].
                // Coverage 255, 0, 0, 0 gives (255 + 2) / 4 = 64.
                const u8* p = &bits[source + static_cast<std::size_t>(2 * y) * sw + 2 * x];
                bits[target + static_cast<std::size_t>(y) * w + x] =
                    static_cast<u8>((p[0] + p[1] + p[sw] + p[sw + 1] + 2) / 4);
            }
        }
        source = target;
        target += static_cast<std::size_t>(w) * h;
    }
    return bits;
}

std::vector<u8> FontBuilder::Build(bool compress) const {
    // Header and offset table start out as zeros, so codes without a glyph keep the offset 0.
    std::vector<u8> file(FontFile::kRecordsOffset, 0);
    std::memcpy(file.data(), FontFile::kMagic, sizeof(FontFile::kMagic));
    FontFile::WriteU16(&file[4], FontFile::kVersion);
    FontFile::WriteU16(&file[6], static_cast<u16>(pixelSize_));
    FontFile::WriteU32(&file[8], static_cast<u32>(glyphs_.size()));
    // A negative value would wrap in the cast, -1 to 65535, so it is stored as 0.
    FontFile::WriteU16(&file[FontFile::kAscentOffset], static_cast<u16>(std::max(ascent_, 0)));
    FontFile::WriteU16(&file[FontFile::kDescentOffset], static_cast<u16>(std::max(descent_, 0)));

    LZSS2Encoder encoder(FontFile::kLzssOffsetBits);
    for (const Glyph& glyph : glyphs_) {
        FontFile::GlyphHeader header;
        header.bearingX = static_cast<s8>(glyph.bearingX);
        header.bearingY = static_cast<s8>(glyph.bearingY);
        header.boxWidth = static_cast<u8>(glyph.boxWidth);
        header.boxHeight = static_cast<u8>(glyph.boxHeight);
        header.advance = static_cast<u8>(glyph.advance);
        // An empty box (a space) needs no bitmap at all.
        const bool empty = glyph.boxWidth == 0 || glyph.boxHeight == 0;
        const unsigned width = empty ? 0 : BitmapSide(glyph.boxWidth);
        const unsigned height = empty ? 0 : BitmapSide(glyph.boxHeight);
        header.bitmapWidth = static_cast<u8>(width);
        header.bitmapHeight = static_cast<u8>(height);

        std::vector<u8> bits = MakeLevels(glyph, width, height);
        if (compress && !bits.empty()) {
            std::vector<u8> packed = encoder.Encode(bits.data(), bits.size());
            if (packed.size() < bits.size() && packed.size() <= 0xFFFF) {
                header.compressedBytes = static_cast<u16>(packed.size());
                bits = std::move(packed);
            }
        }
        // The record begins at the current end of the file. It is kept as an offset, not a
        // pointer, because the resize below may move the buffer.
        const u32 offset = static_cast<u32>(file.size());
        FontFile::WriteU32(&file[FontFile::kOffsetTableOffset + glyph.code * 4], offset);
        file.resize(file.size() + FontFile::kGlyphHeaderBytes);
        FontFile::WriteGlyphHeader(header, &file[offset]);
        file.insert(file.end(), bits.begin(), bits.end());
    }
    return file;
}

}  // namespace rinto::tool
