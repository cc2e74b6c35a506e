/*
 * Builds a bust-up file in memory, first deciding which tiles every block may draw, then encoding
 * composited pictures through those tile sets, and finally filling in the tables. Ownership has to
 * be settled for all expressions before anything is encoded, because the body and the base blocks
 * depend on what the others cover. Blocks are passed on as record numbers starting at 1, with 0
 * for nothing drawn, and become file offsets once the records have been appended behind the
 * zero-filled tables.
 */
#include "pic/BustupWriter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "base/CRC.h"
#include "layers/BustupFile.h"
#include "layers/PictureHeader.h"
#include "pic/BlockEncoder.h"

namespace rinto::tool {
namespace {

constexpr int kTile = BlockEncoder::kTileSize;

// Overwrites bytes in place, low byte first, so `out` must already reach past `at`.
void SetU16(std::vector<u8>& out, size_t at, u32 v) {
    out[at] = u8(v);
    out[at + 1] = u8(v >> 8);
}
void SetU32(std::vector<u8>& out, size_t at, u32 v) {
    SetU16(out, at, v & 0xFFFF);
    SetU16(out, at + 2, v >> 16);
}

// One bit per tile of the canvas.
struct TileSet {
    // Bits are stored row by row. Unite and Remove walk both sets by the same index, so the two
    // must come from canvases of the same size.
    int tilesX = 0, tilesY = 0;
    std::vector<bool> bits;
    TileSet(int width, int height)
        : tilesX((width + kTile - 1) / kTile),
          tilesY((height + kTile - 1) / kTile),
          bits(size_t(tilesX) * tilesY) {}
    bool Has(int x, int y) const {
        // Takes pixel coordinates, not tile numbers. The sign is tested before dividing because -1
        // / 8 rounds to 0 and would pass for the first tile.
        return x >= 0 && y >= 0 && x / kTile < tilesX && y / kTile < tilesY &&
               bits[size_t(y / kTile) * tilesX + x / kTile];
    }
    void Unite(const TileSet& o) {
        for (size_t i = 0; i < bits.size(); ++i) bits[i] = bits[i] || o.bits[i];
    }
    void Remove(const TileSet& o) {
        for (size_t i = 0; i < bits.size(); ++i) bits[i] = bits[i] && !o.bits[i];
    }
};

// The tiles of the bounding box of the picture's visible pixels.
TileSet BoundsTiles(const BustupWriter::Picture& picture, int width, int height) {
    TileSet set(width, height);
    if (picture.rgba.empty()) return set;
    // The box starts inside out, and x1 stays -1 when no pixel is visible, which keeps the loop
    // below from running. Otherwise the box is filled completely, including tiles with nothing
    // visible in them: pixels from x 10 to 20 mark tile columns 1 and 2.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (picture.rgba[(size_t(y) * width + x) * 4 + 3] == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    for (int ty = y0 / kTile; x1 >= 0 && ty <= y1 / kTile; ++ty) {
        for (int tx = x0 / kTile; tx <= x1 / kTile; ++tx) set.bits[size_t(ty) * set.tilesX + tx] = true;
    }
    return set;
}

// Non-premultiplied "over" of `top` onto `canvas`, both R, G, B, A.
void Over(std::vector<u8>& canvas, const BustupWriter::Picture& top) {
    // An empty picture is an absent part and leaves the canvas as it is. Otherwise `top` must be
    // as large as the canvas, which Build checks beforehand.
    if (top.rgba.empty()) return;
    for (size_t i = 0; i < canvas.size(); i += 4) {
        const u32 sa = top.rgba[i + 3];
        if (sa == 0) continue;
        if (sa == 255) {
            std::memcpy(&canvas[i], &top.rgba[i], 4);
            continue;
        }
        const u32 da = canvas[i + 3];
        // Since `sa` is at least 1 here, this is at least 255 and the division below is defined.
        // For colour 200 at alpha 128 over an opaque 100 it is 128 * 255 + 255 * 127 = 65025,
        // which gives colour 150 and alpha 255. Adding half the divisor rounds to nearest.
        const u32 outA255 = sa * 255 + da * (255 - sa);  // alpha x 255
        for (int c = 0; c < 3; ++c) {
            const u32 v =
                (top.rgba[i + c] * sa * 255 + canvas[i + c] * da * (255 - sa) + outA255 / 2) / outA255;
            canvas[i + c] = u8(std::min<u32>(v, 255));
        }
        canvas[i + 3] = u8((outA255 + 127) / 255);
    }
}

}  // namespace

bool BustupWriter::Build(const Input& input, std::vector<u8>* out, Stats* stats, std::string* error) {
    const int w = input.width, h = input.height;
    // The encoder stores origins as signed 16-bit values, so coordinates up to 32767 fit.
    if (w < 1 || w > 32767 || h < 1 || h > 32767) {
        *error = "bust-up sides must be 1 to 32767 pixels";
        return false;
    }
    if (input.blockSize < kTile || input.blockSize > 4088 || input.blockSize % kTile != 0) {
        *error = "the block size must be a multiple of 8 from 8 to 4088";
        return false;
    }
    if (input.anchorX < -32768 || input.anchorX > 32767 || input.anchorY < -32768 || input.anchorY > 32767) {
        *error = "the anchor must fit in 16 bits";
        return false;
    }
    const size_t bytes = size_t(w) * h * 4;
    // Parts may be empty, meaning absent. The body may not, because the composites below start
    // from it.
    auto sized = [&](const Picture& p) { return p.rgba.empty() || p.rgba.size() == bytes; };
    if (input.body.rgba.size() != bytes) {
        *error = "the body's pixel bytes do not match the size";
        return false;
    }
    for (const Picture& face : input.faces) {
        if (!sized(face)) {
            *error = "a face is not the size of the body";
            return false;
        }
    }
    std::set<std::string> names;
    for (const Expression& e : input.expressions) {
        // The insert both tests and records the name. It comes last, after the length has been
        // accepted.
        if (e.name.empty() || e.name.size() > BustupFile::kNameBytes || !names.insert(e.name).second) {
            *error = "expression name \"" + e.name + "\" is empty, longer than 16 bytes or repeated";
            return false;
        }
        if (e.face < -1 || e.face >= int(input.faces.size())) {
            *error = "expression " + e.name + " names a face that is not given";
            return false;
        }
        bool ok = sized(e.base);
        for (int i = 0; i < 3; ++i) ok = ok && sized(e.eyes[i]) && sized(e.mouths[i]);
        if (!ok) {
            *error = "a part of expression " + e.name + " is not the size of the body";
            return false;
        }
    }

    // Which tiles each block owns.
    const size_t n = input.expressions.size();
    // Eye tiles are the union of the three states, and so are mouth tiles. All states of one part
    // thus cover the same area, and switching between them leaves no tile undrawn.
    std::vector<TileSet> eyes(n, TileSet(w, h)), mouths(n, TileSet(w, h)), bases(n, TileSet(w, h));
    std::vector<TileSet> faceTiles(input.faces.size(), TileSet(w, h)),
        faceTaken(input.faces.size(), TileSet(w, h));
    TileSet covered(w, h);
    for (size_t i = 0; i < n; ++i) {
        const Expression& e = input.expressions[i];
        for (int k = 0; k < 3; ++k) {
            eyes[i].Unite(BoundsTiles(e.eyes[k], w, h));
            mouths[i].Unite(BoundsTiles(e.mouths[k], w, h));
        }
        // Where the boxes of eyes and mouth share a tile, the eyes keep it.
        mouths[i].Remove(eyes[i]);
        TileSet own = BoundsTiles(e.base, w, h);
        own.Unite(eyes[i]);
        own.Unite(mouths[i]);
        covered.Unite(own);
        if (e.face >= 0) {
            const TileSet face = BoundsTiles(input.faces[size_t(e.face)], w, h);
            covered.Unite(face);
            faceTiles[size_t(e.face)].Unite(face);
            // A face is encoded once for all expressions that use it, so it has to give up the
            // tiles taken by any of them.
            faceTaken[size_t(e.face)].Unite(own);
        }
    }
    // Waits until all expressions have been seen, since a later one may take more tiles from the
    // same face.
    for (size_t f = 0; f < faceTiles.size(); ++f) faceTiles[f].Remove(faceTaken[f]);
    for (size_t i = 0; i < n; ++i) {
        // A base starts from everything covered by any expression, not just its own parts, because
        // the body leaves all those tiles out. If one expression covers tiles 1 to 4 and another 3
        // to 6, the first one's base must also fill 5 and 6, where its composite shows the picture
        // beneath.
        bases[i] = covered;
        bases[i].Remove(eyes[i]);
        bases[i].Remove(mouths[i]);
        if (input.expressions[i].face >= 0) bases[i].Remove(faceTiles[size_t(input.expressions[i].face)]);
    }

    std::vector<std::vector<u8>> records;
    std::map<std::vector<u8>, u32> known;
    BlockEncoder encoder;
    // Record number + 1, 0 when nothing is drawn.
    auto encode = [&](const std::vector<u8>& rgba, const BlockEncoder::Area& area, const TileSet& tiles,
                      bool inside) -> u32 {
        // With `inside` true the block draws the tiles in the set, with false the tiles outside
        // it. The origin of 0, 0 keeps record coordinates relative to the canvas.
        BlockEncoder::Result block = encoder.Encode(
            {w, h, rgba.data()}, area, [&](int x, int y) { return tiles.Has(x, y) == inside; }, 0, 0);
        if (block.record.empty()) return 0;
        // Records are looked up by their full bytes, so equal blocks share one number. The
        // candidate index is the current record count, which is right only if the record is
        // appended straight away when it is new.
        auto [it, added] = known.emplace(std::move(block.record), u32(records.size()));
        if (added) records.push_back(it->first);
        return it->second + 1;
    };
    const BlockEncoder::Area whole{0, 0, w, h};

    std::vector<u32> body;
    // Blocks at the right and bottom may reach past the canvas, where the encoder treats tiles as
    // empty. A width of 300 with blocks of 256 gives columns at 0 and 256, the second with 44
    // pixels of picture. Blocks without anything to draw get no table entry.
    for (int y = 0; y < h; y += input.blockSize) {
        for (int x = 0; x < w; x += input.blockSize) {
            const u32 record =
                encode(input.body.rgba, {x, y, input.blockSize, input.blockSize}, covered, false);
            if (record != 0) body.push_back(record);
        }
    }
    std::vector<u32> faces;
    for (size_t f = 0; f < input.faces.size(); ++f) {
        std::vector<u8> canvas = input.body.rgba;
        Over(canvas, input.faces[f]);
        // Pushed even when it is 0, so that positions here keep matching the face indices of the
        // expressions.
        faces.push_back(encode(canvas, whole, faceTiles[f], true));
    }
    struct Parts {
        u32 base = 0, eyes[3] = {}, mouths[3] = {};
    };
    std::vector<Parts> parts(n);
    for (size_t i = 0; i < n; ++i) {
        const Expression& e = input.expressions[i];
        std::vector<u8> under = input.body.rgba;
        if (e.face >= 0) Over(under, input.faces[size_t(e.face)]);
        Over(under, e.base);
        parts[i].base = encode(under, whole, bases[i], true);
        for (int k = 0; k < 3; ++k) {
            // Over changes its canvas, so each state starts from a fresh copy of the layers
            // beneath. Otherwise the half-closed eyes would be drawn on top of the open ones.
            std::vector<u8> canvas = under;
            Over(canvas, e.eyes[k]);
            parts[i].eyes[k] = encode(canvas, whole, eyes[i], true);
            canvas = under;
            Over(canvas, e.mouths[k]);
            parts[i].mouths[k] = encode(canvas, whole, mouths[i], true);
        }
    }

    // A face entry without a block stands for "no face" when only some expressions have one.
    const bool anyFaceless = std::any_of(input.expressions.begin(), input.expressions.end(),
                                         [](const Expression& e) { return e.face < 0; });
    // The extra entry goes behind the real faces: with two faces its index is 2 and the count
    // becomes 3. Zero can mean "no extra entry" because the index is at least 1 when there is one.
    const u32 noFace = anyFaceless && !faces.empty() ? u32(faces.size()) : 0;
    const u32 faceCount = u32(faces.size()) + (noFace != 0 ? 1 : 0);

    std::vector<u8>& file = *out;
    const size_t tablesEnd = BustupFile::kHeaderBytes + 4 * body.size() + BustupFile::kFaceBytes * faceCount +
                             BustupFile::kExpressionBytes * n;
    // The tables get their full size before any record is appended, so the offsets returned below
    // are final. The zero fill also supplies name padding and the empty face entry.
    file.assign(tablesEnd, 0);
    const std::vector<u32> offsets = BlockEncoder::AppendRecords(file, records);
    auto offsetOf = [&](u32 record) { return record == 0 ? 0 : offsets[record - 1]; };
    auto crcOf = [&](u32 record) {
        return record == 0 ? 0 : CalcCRC(records[record - 1].data(), u32(records[record - 1].size()), 0);
    };

    const PictureHeader header{s16(input.anchorX), s16(input.anchorY), u16(w), u16(h), 0};
    // Written after the records because it includes the total file size.
    header.Write(file.data(), BustupFile::kMagic, BustupFile::kVersion, u32(file.size()));
    SetU32(file, 24, u32(body.size()));
    SetU32(file, 28, u32(n));
    SetU32(file, 32, faceCount);
    size_t at = BustupFile::kHeaderBytes;
    u32 bodyKey = 0;
    for (u32 record : body) {
        SetU32(file, at, offsetOf(record));
        // Each block's checksum seeds the next, so the key depends on the contents and order of
        // all body blocks. Subtracting 1 is valid because zero records were not added to `body`.
        bodyKey = CalcCRC(records[record - 1].data(), u32(records[record - 1].size()), bodyKey);
        at += 4;
    }
    SetU32(file, 36, bodyKey);
    for (u32 record : faces) {
        SetU32(file, at, crcOf(record));
        SetU32(file, at + 4, offsetOf(record));
        at += BustupFile::kFaceBytes;
    }
    // Steps over the extra face entry, leaving its key and offset at zero.
    if (noFace != 0) at += BustupFile::kFaceBytes;
    for (size_t i = 0; i < n; ++i) {
        const Expression& e = input.expressions[i];
        // Copies no terminator. A name of 16 bytes fills the field exactly, and the length check
        // above keeps longer ones from running into the face index at 16.
        std::memcpy(&file[at], e.name.data(), e.name.size());
        SetU32(file, at + 16, e.face >= 0 ? u32(e.face) : noFace);
        SetU32(file, at + 20, offsetOf(parts[i].base));
        for (int k = 0; k < 3; ++k) {
            // The eyes take offsets 24, 28 and 32 within the entry, and the mouths 36, 40 and 44.
            SetU32(file, at + 24 + 4 * k, offsetOf(parts[i].eyes[k]));
            SetU32(file, at + 36 + 4 * k, offsetOf(parts[i].mouths[k]));
        }
        at += BustupFile::kExpressionBytes;
    }
    if (stats) *stats = {u32(body.size()), u32(records.size())};
    return true;
}

}  // namespace rinto::tool
