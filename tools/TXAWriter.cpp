/*
 * Packs sprites into one atlas: a header, a table of records sorted by name, then the pixel data
 * of each sprite. Build validates the sprites, settles on a single pixel format for the whole
 * file, and writes the records with their names before any pixel data exists. It then converts
 * each sprite with PaletteData or DirectData, compresses the result if asked, appends it and goes
 * back to fill in that sprite's record. The header fields that depend on all the data are written
 * last.
 */
#include "TXAWriter.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "LZSS2Encoder.h"
#include "graphics/TXAFile.h"

namespace rinto::tool {
namespace {

void PutU16(std::vector<u8>& out, size_t at, u32 value) {
    out[at] = static_cast<u8>(value);
    out[at + 1] = static_cast<u8>(value >> 8);
}

void PutU32(std::vector<u8>& out, size_t at, u32 value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<u8>(value >> (8 * i));
}

// Takes R, G, B, A bytes and packs them with blue lowest: 1, 2, 3, 4 becomes 0x04010203. There is
// no bounds check, so callers must keep `pixel` inside the data.
u32 PixelAt(const TXAWriter::Sprite& sprite, size_t pixel) {
    const u8* p = sprite.rgba.data() + 4 * pixel;
    // B, G, R, A in memory order, as the runtime's textures take them.
    return static_cast<u32>(p[2]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[0]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

std::vector<u8> DirectData(const TXAWriter::Sprite& sprite) {
    const size_t rowBytes = static_cast<size_t>(sprite.width) * 4;
    std::vector<u8> bgra(rowBytes * sprite.height);
    for (size_t i = 0; i < static_cast<size_t>(sprite.width) * sprite.height; ++i) {
        const u32 v = PixelAt(sprite, i);
        std::memcpy(&bgra[4 * i], &v, 4);
    }
    // Rows after the first are stored as differences from the row above.
    std::vector<u8> stored(bgra);
    for (size_t y = 1; y < sprite.height; ++y) {
        for (size_t i = 0; i < rowBytes; ++i) {
            // Subtracts the original row above, not the stored one, which already holds
            // differences. The result wraps modulo 256, so 5 - 10 is stored as 251, and adding 10
            // back in a byte gives 5 again.
            stored[y * rowBytes + i] = static_cast<u8>(bgra[y * rowBytes + i] - bgra[(y - 1) * rowBytes + i]);
        }
    }
    return stored;
}

// Lays out the palette first and then one index byte per pixel, each row padded with zeros to the
// stride. Colours get their index in order of first appearance. The sprite must have at most 256
// colours, since a 257th would wrap to index 0 and overwrite that entry; Build checks this with
// CountColors.
std::vector<u8> PaletteData(const TXAWriter::Sprite& sprite) {
    const u32 stride = TXAFile::IndexStride(sprite.width);
    std::vector<u8> stored(TXAFile::kPaletteBytes + static_cast<size_t>(stride) * sprite.height, 0);
    std::unordered_map<u32, u8> indexOf;
    for (u32 y = 0; y < sprite.height; ++y) {
        for (u32 x = 0; x < sprite.width; ++x) {
            const u32 v = PixelAt(sprite, static_cast<size_t>(y) * sprite.width + x);
            auto found = indexOf.find(v);
            if (found == indexOf.end()) {
                const u8 next = static_cast<u8>(indexOf.size());
                std::memcpy(&stored[4 * static_cast<size_t>(next)], &v, 4);
                found = indexOf.emplace(v, next).first;
            }
            stored[TXAFile::kPaletteBytes + static_cast<size_t>(y) * stride + x] = found->second;
        }
    }
    return stored;
}

}  // namespace

unsigned TXAWriter::CountColors(const Sprite& sprite) {
    std::unordered_map<u32, bool> seen;
    const size_t pixels = std::min(sprite.rgba.size() / 4, static_cast<size_t>(sprite.width) * sprite.height);
    // Stops once 257 colours are seen, so a result above 256 only means "too many" and is not the
    // real count.
    for (size_t i = 0; i < pixels && seen.size() <= 256; ++i) seen.emplace(PixelAt(sprite, i), true);
    return static_cast<unsigned>(seen.size());
}

bool TXAWriter::Build(const std::vector<Sprite>& sprites, const Options& options, std::vector<u8>* out,
                      std::string* error) {
    // Both a sprite's index and its size are stored in 16 bits.
    if (sprites.size() > 0xFFFF) {
        *error = "more than 65535 sprites";
        return false;
    }
    // Sorts indices and leaves the sprites where they are, because each record also stores the
    // sprite's place in the caller's list. Inputs "b", "a" give the order 1, 0.
    std::vector<size_t> order(sprites.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::strcmp(sprites[a].name.c_str(), sprites[b].name.c_str()) < 0;
    });

    bool palette = options.palette == Palette::On;
    // Auto starts out with a palette and drops it for the whole file as soon as one sprite has
    // more than 256 colours. With On the same sprite is an error.
    if (options.palette == Palette::Auto) palette = !sprites.empty();
    for (size_t i = 0; i < order.size(); ++i) {
        const Sprite& sprite = sprites[order[i]];
        if (sprite.name.empty() || sprite.name.size() > TXAFile::kMaxNameChars ||
            sprite.name.find('\0') != std::string::npos) {
            *error = "sprite name '" + sprite.name + "' must have 1 to 31 characters";
            return false;
        }
        // Equal names are neighbours after the sort, so comparing with the previous one finds
        // every duplicate.
        if (i > 0 && sprite.name == sprites[order[i - 1]].name) {
            *error = "sprite name '" + sprite.name + "' appears twice";
            return false;
        }
        if (sprite.width > 0xFFFF || sprite.height > 0xFFFF) {
            *error = "sprite '" + sprite.name + "' is larger than 65535 pixels";
            return false;
        }
        // The exact size is what lets the conversion functions read pixels without checking
        // bounds.
        if (sprite.rgba.size() != static_cast<size_t>(sprite.width) * sprite.height * 4) {
            *error = "sprite '" + sprite.name + "' has pixel data of the wrong size";
            return false;
        }
        if (options.palette != Palette::Off && CountColors(sprite) > 256) {
            if (options.palette == Palette::On) {
                *error = "sprite '" + sprite.name + "' has more than 256 colours";
                return false;
            }
            palette = false;
        }
    }

    std::vector<u8>& file = *out;
    file.assign(TXAFile::kHeaderBytes, 0);
    std::memcpy(file.data(), TXAFile::kMagic, 4);
    PutU32(file, 4, TXAFile::kVersion);
    PutU32(file, 12, palette ? TXAFile::kFlagPalette : 0);
    PutU32(file, 16, static_cast<u32>(sprites.size()));

    std::vector<size_t> recordAt;
    // A record holds its fixed part, the name and a closing zero, rounded up to four bytes: a
    // 5-character name needs 6 bytes and takes 8 if the fixed part is itself a multiple of four.
    // `recordAt` remembers where each one starts, in sorted order.
    for (size_t i : order) {
        // Records stay 4-byte aligned.
        const u32 entryBytes =
            (TXAFile::kEntryHeaderBytes + static_cast<u32>(sprites[i].name.size()) + 1 + 3) & ~3u;
        recordAt.push_back(file.size());
        file.resize(file.size() + entryBytes, 0);
        PutU16(file, recordAt.back(), entryBytes);
        std::memcpy(&file[recordAt.back() + TXAFile::kEntryHeaderBytes], sprites[i].name.data(),
                    sprites[i].name.size());
    }

    LZSS2Encoder encoder(TXAFile::kOffsetBits);
    u32 decodeBufferBytes = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const Sprite& sprite = sprites[order[k]];
        std::vector<u8> data = palette ? PaletteData(sprite) : DirectData(sprite);
        // Keeps the largest size before compression, so it has to be taken before `data` is
        // replaced below.
        decodeBufferBytes = std::max(decodeBufferBytes, static_cast<u32>(data.size()));
        u32 compressedBytes = 0;
        if (options.compress && !data.empty()) {
            data = encoder.Encode(data.data(), data.size());
            // Stays 0 for data stored as it is, which is how a record tells the two apart.
            compressedBytes = static_cast<u32>(data.size());
        }
        while (file.size() % 4 != 0) file.push_back(0);
        if (file.size() + data.size() > 0xFFFFFFFFu) {
            *error = "the atlas would exceed 4 GiB";
            return false;
        }
        const size_t at = recordAt[k];
        // The record sits at its sorted place k but names the sprite's index in the caller's list.
        PutU16(file, at + 2, static_cast<u32>(order[k]));
        PutU16(file, at + 4, sprite.width);
        PutU16(file, at + 6, sprite.height);
        // The current end of the file is where this sprite's data will begin, so this must run
        // before the insert.
        PutU32(file, at + 8, static_cast<u32>(file.size()));
        PutU32(file, at + 12, compressedBytes);
        file.insert(file.end(), data.begin(), data.end());
    }
    // The total size and the largest uncompressed size are known only now that all the data is in.
    PutU32(file, 8, static_cast<u32>(file.size()));
    PutU32(file, 20, decodeBufferBytes);
    return true;
}

}  // namespace rinto::tool
