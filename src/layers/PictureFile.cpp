/*
 * Parses the fixed header and the cell table of a picture into memory, leaving the block records
 * where they are. Open must succeed before OpenBlock can find anything, as it is what stores the
 * data pointer and size. Cell offsets are not checked while parsing; each one is checked when its
 * block is opened.
 */
#include "layers/PictureFile.h"

#include "host/Log.h"
#include "layers/PictureBlock.h"
#include "layers/PictureHeader.h"

namespace rinto {
namespace {

u16 ReadU16(const u8* p) {
    return static_cast<u16>(p[0] | p[1] << 8);
}
u32 ReadU32(const u8* p) {
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

}  // namespace

bool PictureFile::Open(const void* data, u32 sizeBytes) {
    *this = PictureFile();
    const u8* p = static_cast<const u8*>(data);
    if (p == nullptr || sizeBytes < kHeaderBytes) {
        host::Log("picture: header cut off (%u bytes)\n", sizeBytes);
        return false;
    }
    const u32 count = ReadU32(p + 24);
    // The product is 64-bit because a count of 0x20000000 times 8 would wrap to 0 in 32 bits and
    // pass. A 48-byte file has room for two cells. The check also bounds the resize below by the
    // file size.
    if (u64(count) * kCellBytes > sizeBytes - kHeaderBytes) {
        host::Log("picture: %u cells do not fit in %u bytes\n", count, sizeBytes);
        return false;
    }
    header_ = PictureHeader::Read(p);
    key_ = ReadU32(p + 28);
    cells_.resize(count);
    for (u32 i = 0; i < count; ++i) {
        const u8* cell = p + kHeaderBytes + size_t(i) * kCellBytes;
        cells_[i].x = static_cast<s16>(ReadU16(cell));
        cells_[i].y = static_cast<s16>(ReadU16(cell + 2));
        cells_[i].offset = ReadU32(cell + 4);
    }
    data_ = p;
    size_ = sizeBytes;
    return true;
}

bool PictureFile::OpenBlock(u32 offset, PictureBlock& block) const {
    return block.OpenInFile(data_, size_, offset, "picture");
}

}  // namespace rinto
