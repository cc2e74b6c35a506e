// The first 24 bytes of ".pic" and ".bup" files, which share them; the readers and the content
// tool's writers go through this record so the two formats cannot drift apart.
//
// Layout (little-endian): 4 bytes of magic, u32 version, u32 file size (these 12 bytes are for
// tools; the runtime ignores them), i16 anchor x, i16 anchor y, u16 width, u16 height, u32 a word
// kept but not drawn.
#pragma once

#include "base/Types.h"

namespace rinto {

struct PictureHeader {
    static constexpr u32 kBytes = 24;

    s16 anchorX = 0;
    s16 anchorY = 0;
    u16 width = 0;
    u16 height = 0;
    u32 extra = 0;

    // `p` holds at least kBytes; the first 12 are not read.
    static PictureHeader Read(const u8* p);
    // All kBytes of `p`, magic, version and file size included.
    void Write(u8* p, const char (&magic)[4], u32 version, u32 fileBytes) const;
};

}  // namespace rinto
