#include "graphics/TXAFile.h"

#include <algorithm>
#include <cstring>

#include "base/LZSS2.h"
#include "graphics/PixelCopy.h"
#include "host/Log.h"

namespace rinto {
namespace {

u32 ReadU16(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8;
}

u32 ReadU32(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

// The most bytes `compressedBytes` of LZSS2 can expand to: every group of a flag byte and eight
// two-byte references gives eight longest matches. Bounds what a hostile entry can make us
// allocate.
u64 MaxExpansion(u32 compressedBytes) {
    const u64 groupBytes = 17;
    const u64 groupOutput = 8 * static_cast<u64>(LZSS2::MaxMatch(TXAFile::kOffsetBits));
    return (compressedBytes / groupBytes + 1) * groupOutput;
}

}  // namespace

u64 TXAFile::StoredBytes(bool palette, u32 width, u32 height) {
    if (palette) return kPaletteBytes + static_cast<u64>(IndexStride(width)) * height;
    return static_cast<u64>(width) * 4 * height;
}

bool TXAFile::Open(const void* data, u32 sizeBytes) {
    data_ = static_cast<const u8*>(data);
    size_ = sizeBytes;
    entries_.clear();
    flags_ = declaredCount_ = decodeBufferBytes_ = 0;
    if (data_ == nullptr || size_ < kHeaderBytes) {
        host::Log("TXA4 : file too short (%u bytes)", size_);
        return false;
    }
    flags_ = ReadU32(data_ + 12);
    declaredCount_ = ReadU32(data_ + 16);
    decodeBufferBytes_ = ReadU32(data_ + 20);

    // No entry is shorter than its header and a one-character name.
    const u32 fitting = (size_ - kHeaderBytes) / (kEntryHeaderBytes + 2);
    entries_.reserve(std::min(declaredCount_, fitting));
    u32 position = kHeaderBytes;
    for (u32 i = 0; i < declaredCount_; ++i) {
        if (size_ - position < kEntryHeaderBytes) {
            host::Log("TXA4 : entry %u of %u is cut off", i, declaredCount_);
            return true;
        }
        const u8* record = data_ + position;
        const u32 entryBytes = ReadU16(record);
        if (entryBytes < kEntryHeaderBytes + 1 || entryBytes > size_ - position) {
            host::Log("TXA4 : entry %u has a bad size (%u bytes)", i, entryBytes);
            return true;
        }
        const u32 nameRoom = std::min(entryBytes - kEntryHeaderBytes, kMaxNameChars + 1);
        const void* end = std::memchr(record + kEntryHeaderBytes, 0, nameRoom);
        if (end == nullptr) {
            host::Log("TXA4 : entry %u has no name of at most %u characters", i, kMaxNameChars);
            return true;
        }
        Entry entry;
        std::memcpy(entry.name, record + kEntryHeaderBytes,
                    static_cast<size_t>(static_cast<const u8*>(end) - (record + kEntryHeaderBytes)));
        entry.index = ReadU16(record + 2);
        entry.width = ReadU16(record + 4);
        entry.height = ReadU16(record + 6);
        entry.offsetBytes = ReadU32(record + 8);
        entry.compressedBytes = ReadU32(record + 12);
        entries_.push_back(entry);
        position += entryBytes;
    }
    return true;
}

bool TXAFile::Decode(const Entry& entry, std::vector<u8>& scratch, std::vector<u8>& pixels,
                     PIXELORDER order) const {
    const bool palette = IsPalette();
    const u64 storedBytes = StoredBytes(palette, entry.width, entry.height);
    const u64 dataBytes = entry.compressedBytes != 0 ? entry.compressedBytes : storedBytes;
    if (entry.offsetBytes > size_ || dataBytes > size_ - entry.offsetBytes) {
        host::Log("TXA4 : \"%s\" : pixel data outside the file (offset %u, %llu bytes of %u)", entry.name,
                  entry.offsetBytes, static_cast<unsigned long long>(dataBytes), size_);
        return false;
    }
    const u8* stored = data_ + entry.offsetBytes;
    if (entry.compressedBytes != 0) {
        if (storedBytes > decodeBufferBytes_) {
            host::Log("TXA4 : \"%s\" : needs %llu bytes, the decode buffer has %u", entry.name,
                      static_cast<unsigned long long>(storedBytes), decodeBufferBytes_);
            return false;
        }
        if (storedBytes > MaxExpansion(entry.compressedBytes)) {
            host::Log("TXA4 : \"%s\" : %u compressed bytes cannot hold %llu", entry.name,
                      entry.compressedBytes, static_cast<unsigned long long>(storedBytes));
            return false;
        }
        // The whole decode buffer is offered, as the header promises it; a hostile size is cut to
        // what the compressed bytes could ever expand to.
        const u32 capacity =
            static_cast<u32>(std::min<u64>(decodeBufferBytes_, MaxExpansion(entry.compressedBytes)));
        if (scratch.size() < capacity) scratch.resize(capacity);
        LZSS2::DecodeStatus status = LZSS2::DECODE_END_OF_INPUT;
        const u32 written =
            LZSS2::Decode(scratch.data(), capacity, stored, entry.compressedBytes, kOffsetBits, &status);
        if (status != LZSS2::DECODE_END_OF_INPUT || written < storedBytes) {
            host::Log("TXA4 : \"%s\" : compressed data broken (%u of %llu bytes, status %d)", entry.name,
                      written, static_cast<unsigned long long>(storedBytes), static_cast<int>(status));
            return false;
        }
        stored = scratch.data();
    }

    const size_t rowBytes = static_cast<size_t>(entry.width) * 4;
    pixels.resize(rowBytes * entry.height);
    if (pixels.empty()) return true;
    if (palette) {
        ExtCopyBits(pixels.data(), static_cast<unsigned>(rowBytes), stored, stored + kPaletteBytes, nullptr,
                    IndexStride(entry.width), entry.width, entry.height, order);
    } else {
        DiffCopyBits(pixels.data(), static_cast<unsigned>(rowBytes), stored, static_cast<unsigned>(rowBytes),
                     entry.width, entry.height, order);
    }
    return true;
}

}  // namespace rinto
