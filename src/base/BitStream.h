// Packs and unpacks bit fields, most significant bit first, in a byte vector (save data and the
// branch history). Bit k of byte i is the mask 0x80 >> k at offset 8 i + k.
#pragma once

#include <vector>

#include "base/Types.h"

namespace rinto {

class BitStream {
public:
    BitStream() = default;
    // The vector is not owned. Null is allowed: reads then return 0 and writes only advance the
    // offset, which measures the size of what would be written.
    BitStream(std::vector<u8>* bytes, u32 bitOffset) : _bytes(bytes), _offset(bitOffset) {}

    void SetBuffer(std::vector<u8>* bytes, u32 bitOffset) {
        _bytes = bytes;
        _offset = bitOffset;
    }
    std::vector<u8>* GetBuffer() const { return _bytes; }

    // Every access first grows the vector, zero-filled, to cover the bits it touches (its size
    // rounded up to a multiple of 1024 bytes), so reading past the written data yields zeros.

    // Writes the low `bits` bits of value (0 ... 32), most significant first. Bits of the first
    // byte before the offset are kept; the rest of every touched byte is overwritten.
    void WriteInt(int bits, int value);
    void WriteBit(bool bit) { WriteInt(1, bit ? 1 : 0); }
    // Reads `bits` bits (0 ... 32) as an unsigned value.
    int ReadInt(int bits);
    // As ReadInt, sign-extended from the top bit read.
    int ReadIntSigned(int bits);
    bool ReadBit() { return ReadInt(1) != 0; }

    u32 GetOffset() const { return _offset; }
    void SetOffset(u32 bitOffset) { _offset = bitOffset; }
    // Rounds the offset up to a whole byte.
    void AlignOffset() { _offset = (_offset + 7) & ~7u; }

private:
    // False when the access cannot be represented (the offset would wrap).
    bool Reserve(int bits);

    std::vector<u8>* _bytes = nullptr;
    u32 _offset = 0;
};

}  // namespace rinto
