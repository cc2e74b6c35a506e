// Encodes part of an RGBA picture into one block record in the layout layers/PictureBlock.h
// reads: the area is classified in tiles of kTileSize pixels, fully transparent tiles are left
// out, the rest merge into opaque and translucent rectangles, and the texture is cut to the
// drawn tiles plus a one-pixel margin. Palette pixels are chosen where they are lossless, and
// the data are LZSS2-compressed when that makes them smaller. Not thread-safe (one encoder per
// thread).
#pragma once

#include <functional>
#include <vector>

#include "LZSS2Encoder.h"
#include "base/Types.h"

namespace rinto {
class PictureBlock;
}

namespace rinto::tool {

class BlockEncoder {
public:
    static constexpr int kTileSize = 8;

    // R, G, B, A bytes, top row first.
    struct Image {
        int width = 0;
        int height = 0;
        const u8* rgba = nullptr;
    };

    // Picture pixels (x, y) to (x + width, y + height), exclusive; tile-aligned in the picture.
    struct Area {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // Whether the tile whose top-left pixel is (x, y) of the picture may be drawn by this block.
    using TileFilter = std::function<bool(int x, int y)>;

    enum Encoding { ENCODING_DIRECT, ENCODING_PALETTE, ENCODING_PALETTE_ALPHA };

    struct Result {
        std::vector<u8> record;  // empty when nothing in the area is drawn
        Encoding encoding = ENCODING_DIRECT;
        u32 opaqueRects = 0;
        u32 translucentRects = 0;
    };

    BlockEncoder();

    // `originX`, `originY`: the picture point the record's coordinates count from (a picture
    // cell's position, or 0 for bust-up blocks, which are placed by their own origin). Tiles
    // of the area outside the picture are empty; a null filter allows every tile.
    Result Encode(const Image& image, const Area& area, const TileFilter& filter, int originX, int originY);

    // Appends `records` to `file`, each at a 4-byte aligned offset (zero padding), and returns
    // the offsets in the same order.
    static std::vector<u32> AppendRecords(std::vector<u8>& file, const std::vector<std::vector<u8>>& records);

    // How `block` stores its pixels, as the list commands print it: "direct", "palette" or
    // "palette+alpha".
    static const char* EncodingName(const PictureBlock& block);

private:
    LZSS2Encoder lzss_;
};

}  // namespace rinto::tool
