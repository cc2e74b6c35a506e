// The ".pic" picture layout, read without GL: the header and the cells, each placing a block
// record (PictureBlock.h) in the picture. Several cells may share one record.
//
// File (little-endian): 12 bytes the reader ignores (the writer puts "PIC1", a version and the
// file size there), i16 anchor x, i16 anchor y, u16 width, u16 height, u32 a word kept but not
// drawn, u32 cell count, u32 picture key (identifies the picture in the shared cache), then the
// cells: i16 x, i16 y, u32 offset of the block record from the start of the file.
//
// Thread-safe for reading; the object refers to the caller's bytes, which must outlive it.
#pragma once

#include <vector>

#include "base/Types.h"

namespace rinto {

class PictureBlock;

class PictureFile {
public:
    static constexpr u32 kHeaderBytes = 32;
    static constexpr u32 kCellBytes = 8;
    static constexpr char kMagic[4] = {'P', 'I', 'C', '1'};
    static constexpr u32 kVersion = 1;

    struct Cell {
        s16 x = 0;
        s16 y = 0;
        u32 offset = 0;
    };

    // False with a log line when the header is cut off or the cells run past the end.
    bool Open(const void* data, u32 sizeBytes);

    s16 GetAnchorX() const { return anchorX_; }
    s16 GetAnchorY() const { return anchorY_; }
    u16 GetWidth() const { return width_; }
    u16 GetHeight() const { return height_; }
    u32 GetExtra() const { return extra_; }
    u32 GetKey() const { return key_; }
    // In file order, which is the drawing order.
    const std::vector<Cell>& GetCells() const { return cells_; }

    // The record at `offset`. False with a log line when it lies outside the file or is broken.
    bool OpenBlock(u32 offset, PictureBlock& block) const;
    // What the file holds from `offset` on; null when the offset is outside it.
    const u8* GetRecord(u32 offset, u32& recordBytes) const;

private:
    const u8* data_ = nullptr;
    u32 size_ = 0;
    s16 anchorX_ = 0;
    s16 anchorY_ = 0;
    u16 width_ = 0;
    u16 height_ = 0;
    u32 extra_ = 0;
    u32 key_ = 0;
    std::vector<Cell> cells_;
};

}  // namespace rinto
