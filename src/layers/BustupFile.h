// The ".bup" bust-up layout, read without GL: the header, the body blocks, the shared faces and
// the expressions, each with a base block, three eye blocks (open, half-closed, closed) and three
// mouth blocks (closed, half, open). Blocks are PictureBlock records.
//
// File (little-endian): 12 bytes the reader ignores (the writer puts "BUP1", a version and the
// file size there), i16 anchor x, i16 anchor y, u16 width, u16 height, 4 bytes kept but not
// drawn, u32 body block count n, u32 expression count e, u32 face count f, u32 body key, 8 bytes
// not read, then n u32 body block offsets, f face entries (u32 key, u32 block offset), and e
// expressions of 48 bytes: the name (16 bytes, zero-terminated), u32 face index, u32 base block,
// three u32 eye blocks, three u32 mouth blocks. Offsets are from the start of the file; 0 is none.
//
// Thread-safe for reading; the object refers to the caller's bytes, which must outlive it.
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"

namespace rinto {

class PictureBlock;

class BustupFile {
public:
    static constexpr u32 kHeaderBytes = 48;
    static constexpr u32 kFaceBytes = 8;
    static constexpr u32 kExpressionBytes = 48;
    static constexpr u32 kNameBytes = 16;
    static constexpr u32 kEyeStates = 3;
    static constexpr u32 kMouthLevels = 3;
    static constexpr char kMagic[4] = {'B', 'U', 'P', '1'};
    static constexpr u32 kVersion = 1;

    struct Face {
        u32 key = 0;
        u32 offset = 0;
    };

    struct Expression {
        // A name that fills its 16 bytes without a terminator keeps all 16.
        std::string name;
        u32 face = 0;
        u32 base = 0;
        u32 eyes[kEyeStates] = {};
        u32 mouths[kMouthLevels] = {};
    };

    // False with a log line when the header is cut off or the tables run past the end.
    bool Open(const void* data, u32 sizeBytes);

    s16 GetAnchorX() const { return anchorX_; }
    s16 GetAnchorY() const { return anchorY_; }
    u16 GetWidth() const { return width_; }
    u16 GetHeight() const { return height_; }
    u32 GetExtra() const { return extra_; }
    u32 GetBodyKey() const { return bodyKey_; }
    const std::vector<u32>& GetBodyBlocks() const { return body_; }
    const std::vector<Face>& GetFaces() const { return faces_; }
    const std::vector<Expression>& GetExpressions() const { return expressions_; }
    // The first expression of exactly that name, else null.
    const Expression* FindExpression(const char* name) const;
    // Null for an index the file does not give.
    const Face* GetFace(u32 index) const { return index < faces_.size() ? &faces_[index] : nullptr; }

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
    u32 bodyKey_ = 0;
    std::vector<u32> body_;
    std::vector<Face> faces_;
    std::vector<Expression> expressions_;
};

}  // namespace rinto
