/*
 * Turns one rectangle of a picture into a byte record and lays finished records into a file.
 * Encode works in passes that depend on their order: classifying the tiles also finds the drawn
 * bounds, the rectangles and the texture are both measured from those bounds, the number of
 * colours in the texture picks the storage form, and the header is written last because it holds
 * the counts and the packed size. An area with nothing to draw leaves early with an empty record,
 * which callers must test for.
 */
#include "pic/BlockEncoder.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "layers/PictureBlock.h"

namespace rinto::tool {
namespace {

enum TileClass : u8 { TILE_EMPTY, TILE_OPAQUE, TILE_TRANSLUCENT };

// The rectangles of a record do not overlap, since each tile belongs to one run and each run to
// one rectangle.
struct Rect {
    int x0, y0, x1, y1;  // exclusive ends, relative to the texture area's first drawn pixel
    TileClass kind;
};

// Writes the low 16 bits, low byte first, so 0x1234 becomes 34 12. Higher bits are dropped, which
// lets PutU32 and the signed origins pass through here.
void PutU16(std::vector<u8>& out, u32 v) {
    out.push_back(u8(v));
    out.push_back(u8(v >> 8));
}
void PutU32(std::vector<u8>& out, u32 v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

}  // namespace

BlockEncoder::BlockEncoder() : lzss_(PictureBlock::kOffsetBits) {}

BlockEncoder::Result BlockEncoder::Encode(const Image& image, const Area& area, const TileFilter& filter,
                                          int originX, int originY) {
    Result result;
    // Rounds up so that a partial tile at the far edge still counts: a width of 20 gives 3 tiles,
    // the last one 4 pixels wide.
    const int tilesX = (area.width + kTileSize - 1) / kTileSize;
    const int tilesY = (area.height + kTileSize - 1) / kTileSize;
    std::vector<TileClass> tiles(size_t(std::max(0, tilesX * tilesY)), TILE_EMPTY);
    // The bounds start inside out, so the first drawn tile sets them, and they stay inside out
    // when no tile is drawn.
    int minX = area.x + area.width, minY = area.y + area.height, maxX = area.x, maxY = area.y;
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            const int x0 = area.x + tx * kTileSize, y0 = area.y + ty * kTileSize;
            if (filter && !filter(x0, y0)) continue;
            // A tile beyond the picture gets an end at or before its start. The loops below then
            // do not run, `any` stays false and the tile remains empty.
            const int x1 = std::min({x0 + kTileSize, area.x + area.width, image.width});
            const int y1 = std::min({y0 + kTileSize, area.y + area.height, image.height});
            bool any = false, all = true;
            for (int y = std::max(y0, 0); y < y1; ++y) {
                for (int x = std::max(x0, 0); x < x1; ++x) {
                    const u8 alpha = image.rgba[(size_t(y) * image.width + x) * 4 + 3];
                    any |= alpha != 0;
                    all &= alpha == 255;
                }
            }
            // One visible pixel is enough to keep the whole tile, and one pixel below alpha 255
            // makes it translucent.
            if (!any) continue;
            tiles[size_t(ty) * tilesX + tx] = all ? TILE_OPAQUE : TILE_TRANSLUCENT;
            minX = std::min(minX, std::max(x0, 0));
            minY = std::min(minY, std::max(y0, 0));
            maxX = std::max(maxX, x1);
            maxY = std::max(maxY, y1);
        }
    }
    if (minX >= maxX || minY >= maxY) return result;

    // Runs of one class along each tile row, then runs of equal extent stacked down the rows.
    std::vector<Rect> rects;
    // Indices of the rectangles that reached the bottom of the previous tile row. They are
    // indices, not pointers, because `rects` may reallocate while it grows.
    std::vector<size_t> open;
    for (int ty = 0; ty < tilesY; ++ty) {
        std::vector<size_t> next;
        for (int tx = 0; tx < tilesX;) {
            const TileClass kind = tiles[size_t(ty) * tilesX + tx];
            int end = tx + 1;
            while (end < tilesX && tiles[size_t(ty) * tilesX + end] == kind) ++end;
            if (kind != TILE_EMPTY) {
                const int x0 = std::max(area.x + tx * kTileSize, 0) - minX;
                const int x1 = std::min({area.x + end * kTileSize, area.x + area.width, image.width}) - minX;
                const int y0 = std::max(area.y + ty * kTileSize, 0) - minY;
                const int y1 =
                    std::min({area.y + (ty + 1) * kTileSize, area.y + area.height, image.height}) - minY;
                // A run extends a rectangle above it only when both sides and the class match. Two
                // opaque rows from 0 to 16 turn (0, 0, 16, 8) into (0, 0, 16, 16); a row from 0 to
                // 24 would start a new rectangle instead.
                auto same = std::find_if(open.begin(), open.end(), [&](size_t i) {
                    return rects[i].x0 == x0 && rects[i].x1 == x1 && rects[i].kind == kind &&
                           rects[i].y1 == y0;
                });
                if (same != open.end()) {
                    rects[*same].y1 = y1;
                    next.push_back(*same);
                } else {
                    rects.push_back({x0, y0, x1, y1, kind});
                    next.push_back(rects.size() - 1);
                }
            }
            tx = end;
        }
        // Rectangles that this row did not extend drop out here, so a gap of one row ends them.
        open.swap(next);
    }
    // The record stores two counts and no class per rectangle, so the opaque ones have to come
    // first for a reader to tell them apart.
    std::stable_partition(rects.begin(), rects.end(), [](const Rect& r) { return r.kind == TILE_OPAQUE; });

    // The texture: the drawn pixels with a one-pixel margin all round, the margin repeating the
    // picture's nearest pixel so that filtering at a scaled edge does not pull in black.
    const u32 width = u32(maxX - minX + 2), height = u32(maxY - minY + 2);
    std::vector<u8> bgra(size_t(width) * height * 4);
    for (u32 y = 0; y < height; ++y) {
        // Texture row 0 is the picture row above the drawn area. With minY 16 and maxY 40 the
        // height is 26 and covers picture rows 15 to 40; the clamp matters only where the margin
        // leaves the picture.
        const int sy = std::clamp(minY + int(y) - 1, 0, image.height - 1);
        for (u32 x = 0; x < width; ++x) {
            const int sx = std::clamp(minX + int(x) - 1, 0, image.width - 1);
            const u8* s = image.rgba + (size_t(sy) * image.width + sx) * 4;
            u8* d = &bgra[(size_t(y) * width + x) * 4];
            // Swaps red and blue. Read as a little-endian u32 the pixel then has alpha in its top
            // byte, which the masks and the shift by 24 below rely on.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    }

    std::unordered_map<u32, u32> colors, colorsNoAlpha;
    // Counting stops as soon as the colours without alpha exceed 256, because no palette form is
    // possible then. `colors` stops growing at 257 entries, enough to know that it is too large.
    for (size_t i = 0; i < bgra.size() && colorsNoAlpha.size() <= 256; i += 4) {
        u32 c;
        std::memcpy(&c, &bgra[i], 4);
        if (colors.size() <= 256) colors.emplace(c, 0);
        colorsNoAlpha.emplace(c & 0x00FFFFFFu, 0);
    }
    u16 flags = 0;
    std::vector<u8> data;
    if (colorsNoAlpha.size() <= 256) {
        // Two colours with 200 alpha levels each make 400 entries with alpha but 2 without, so
        // alpha moves to its own plane and the palette holds the 2.
        const bool alphaPlane = colors.size() > 256;
        auto& table = alphaPlane ? colorsNoAlpha : colors;
        flags = alphaPlane ? PictureBlock::FLAG_PALETTE
                           : PictureBlock::FLAG_PALETTE | PictureBlock::FLAG_NO_ALPHA_PLANE;
        result.encoding = alphaPlane ? ENCODING_PALETTE_ALPHA : ENCODING_PALETTE;
        std::vector<u32> palette;
        for (auto& [color, index] : table) palette.push_back(color);
        // The hash map's order is unspecified. Sorting makes the indices depend on the colours
        // alone.
        std::sort(palette.begin(), palette.end());
        for (u32 i = 0; i < palette.size(); ++i) table[palette[i]] = i;
        palette.resize(256, 0);
        data.resize(size_t(PictureBlock::StoredBytes(flags, width, height)), 0);
        std::memcpy(data.data(), palette.data(), PictureBlock::kPaletteBytes);
        const u32 stride = PictureBlock::IndexStride(width);
        u8* indices = data.data() + PictureBlock::kPaletteBytes;
        u8* alpha = indices + size_t(stride) * height;
        for (u32 y = 0; y < height; ++y) {
            for (u32 x = 0; x < width; ++x) {
                u32 c;
                std::memcpy(&c, &bgra[(size_t(y) * width + x) * 4], 4);
                indices[size_t(y) * stride + x] = u8(table[alphaPlane ? c & 0x00FFFFFFu : c]);
                if (alphaPlane) alpha[size_t(y) * stride + x] = u8(c >> 24);
            }
        }
    } else {
        result.encoding = ENCODING_DIRECT;
        data.resize(bgra.size());
        const size_t row = size_t(width) * 4;
        std::memcpy(data.data(), bgra.data(), row);
        // Rows after the first hold the difference from the byte above, modulo 256. With 250 above
        // and 4 here the stored byte is 10, and 250 + 10 wraps back to 4.
        for (size_t i = row; i < bgra.size(); ++i) data[i] = u8(bgra[i] - bgra[i - row]);
    }
    std::vector<u8> packed = lzss_.Encode(data.data(), data.size());
    const bool compress = !packed.empty() && packed.size() < data.size();

    std::vector<u8>& out = result.record;
    PutU16(out, flags);
    for (TileClass kind : {TILE_OPAQUE, TILE_TRANSLUCENT}) {
        const size_t n =
            std::count_if(rects.begin(), rects.end(), [&](const Rect& r) { return r.kind == kind; });
        (kind == TILE_OPAQUE ? result.opaqueRects : result.translucentRects) = u32(n);
        PutU16(out, u32(n));
    }
    PutU16(out, 0);
    // The origin is that of the drawn area, not of the margin, so the texture begins one pixel
    // further left and up. It may be negative: 24 - 100 is stored as the 16-bit pattern of -76.
    PutU16(out, u16(s16(minX - originX)));
    PutU16(out, u16(s16(minY - originY)));
    PutU16(out, width);
    PutU16(out, height);
    // A size of 0 marks data stored uncompressed.
    PutU32(out, compress ? u32(packed.size()) : 0);
    for (const Rect& r : rects) {
        PutU16(out, u32(r.x0));
        PutU16(out, u32(r.y0));
        PutU16(out, u32(r.x1));
        PutU16(out, u32(r.y1));
    }
    const std::vector<u8>& pixels = compress ? packed : data;
    out.insert(out.end(), pixels.begin(), pixels.end());
    return result;
}

std::vector<u32> BlockEncoder::AppendRecords(std::vector<u8>& file,
                                             const std::vector<std::vector<u8>>& records) {
    std::vector<u32> offsets;
    for (const std::vector<u8>& record : records) {
        while (file.size() % 4 != 0) file.push_back(0);
        // Offsets count from the start of `file`, including what it held before the call. A file
        // of 61 bytes is padded to 64 and the record gets offset 64; nothing is padded after the
        // last record.
        offsets.push_back(u32(file.size()));
        file.insert(file.end(), record.begin(), record.end());
    }
    return offsets;
}

const char* BlockEncoder::EncodingName(const PictureBlock& block) {
    if (!block.IsPalette()) return "direct";
    return block.HasAlphaPlane() ? "palette+alpha" : "palette";
}

}  // namespace rinto::tool
