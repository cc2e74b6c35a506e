/*
 * Cuts RGBA pixels into a grid of square blocks and lays them out as a header, a table of cells
 * and the encoded block records. Build checks its input first, so a failed call leaves the output
 * and the stats untouched. Cells refer to records by index while the grid is walked, because
 * offsets are known only once the size of the table is. The key is written last, since it covers
 * the table and the records.
 */
#include "pic/PictureWriter.h"

#include <map>

#include "base/CRC.h"
#include "layers/PictureFile.h"
#include "layers/PictureHeader.h"
#include "pic/BlockEncoder.h"

namespace rinto::tool {
namespace {

// Overwrites two bytes in place, low byte first: 0x1234 is stored as 34 12. The vector must
// already reach past at + 1.
void SetU16(std::vector<u8>& out, size_t at, u32 v) {
    out[at] = u8(v);
    out[at + 1] = u8(v >> 8);
}
void SetU32(std::vector<u8>& out, size_t at, u32 v) {
    SetU16(out, at, v & 0xFFFF);
    SetU16(out, at + 2, v >> 16);
}

}  // namespace

bool PictureWriter::Build(int width, int height, const std::vector<u8>& rgba, const Options& options,
                          std::vector<u8>* out, Stats* stats, std::string* error) {
    if (width < 1 || width > 32767 || height < 1 || height > 32767) {
        *error = "picture sides must be 1 to 32767 pixels";
        return false;
    }
    // The cast widens the whole product: 32767 x 32767 x 4 does not fit in an int.
    if (rgba.size() != size_t(width) * height * 4) {
        *error = "pixel bytes do not match the size";
        return false;
    }
    if (options.blockSize < BlockEncoder::kTileSize || options.blockSize > 4088 ||
        options.blockSize % BlockEncoder::kTileSize != 0) {
        *error = "the block size must be a multiple of 8 from 8 to 4088";
        return false;
    }
    if (options.anchorX < -32768 || options.anchorX > 32767 || options.anchorY < -32768 ||
        options.anchorY > 32767) {
        *error = "the anchor must fit in 16 bits";
        return false;
    }
    struct Cell {
        int x, y;
        // Index into records, turned into a file offset when the table is written.
        size_t record;
    };
    std::vector<Cell> cells;
    std::vector<std::vector<u8>> records;
    // Keyed by the full record bytes, so blocks are shared on exact equality and not on a hash.
    std::map<std::vector<u8>, size_t> known;
    BlockEncoder encoder;
    const BlockEncoder::Image image{width, height, rgba.data()};
    for (int y = 0; y < height; y += options.blockSize) {
        for (int x = 0; x < width; x += options.blockSize) {
            // Blocks at the right and bottom edges keep their full size: a width of 300 with
            // blocks of 256 gives a second block spanning 256 to 512, beyond the picture.
            BlockEncoder::Result block =
                encoder.Encode(image, {x, y, options.blockSize, options.blockSize}, nullptr, x, y);
            // A block with an empty record gets no cell, so the table can be shorter than the
            // grid.
            if (block.record.empty()) continue;
            // The index offered is the one a new record would get; for a known record emplace
            // keeps the old index. Blocks A, B, A yield 0, 1, 0.
            auto [it, added] = known.emplace(std::move(block.record), records.size());
            if (added) records.push_back(it->first);
            cells.push_back({x, y, it->second});
        }
    }

    std::vector<u8>& file = *out;
    const size_t tableEnd = PictureFile::kHeaderBytes + PictureFile::kCellBytes * cells.size();
    // Drops whatever the output held and reserves the header and the table, so that the records
    // are appended behind them.
    file.assign(tableEnd, 0);
    const std::vector<u32> offsets = BlockEncoder::AppendRecords(file, records);
    const PictureHeader header{s16(options.anchorX), s16(options.anchorY), u16(width), u16(height), 0};
    header.Write(file.data(), PictureFile::kMagic, PictureFile::kVersion, u32(file.size()));
    SetU32(file, 24, u32(cells.size()));
    for (size_t i = 0; i < cells.size(); ++i) {
        const size_t at = PictureFile::kHeaderBytes + PictureFile::kCellBytes * i;
        SetU16(file, at, u16(s16(cells[i].x)));
        SetU16(file, at + 2, u16(s16(cells[i].y)));
        SetU32(file, at + 4, offsets[cells[i].record]);
    }
    // The sum runs from byte 12 to the end and takes in these four bytes as they stand before the
    // write. Bytes from 12 on that change afterwards would no longer match the key.
    SetU32(file, 28, CalcCRC(file.data() + 12, u32(file.size() - 12), 0));
    if (stats) *stats = {u32(cells.size()), u32(records.size())};
    return true;
}

}  // namespace rinto::tool
