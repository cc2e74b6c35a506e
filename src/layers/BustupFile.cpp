/*
 * Parses a bust-up's tables from memory and finds expressions and blocks in them. Open() makes
 * sure that the tables fit before it reads them; block offsets are taken as they are and only
 * examined when OpenBlock() passes them on with the file's bounds.
 */
#include "layers/BustupFile.h"

#include <cstring>

#include "host/Log.h"
#include "layers/PictureBlock.h"
#include "layers/PictureHeader.h"

namespace rinto {
namespace {

// Built byte by byte, so neither the alignment of `p` nor the host's byte order matters: 01 02 00
// 00 gives 0x201.
u32 ReadU32(const u8* p) {
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

}  // namespace

// The reset comes first, so a failed call leaves empty tables instead of those of an earlier file.
bool BustupFile::Open(const void* data, u32 sizeBytes) {
    *this = BustupFile();
    const u8* p = static_cast<const u8*>(data);
    if (p == nullptr || sizeBytes < kHeaderBytes) {
        host::Log("bustup: header cut off (%u bytes)\n", sizeBytes);
        return false;
    }
    const u32 bodyCount = ReadU32(p + 24);
    const u32 expressionCount = ReadU32(p + 28);
    const u32 faceCount = ReadU32(p + 32);
    // Summed in 64 bits because the counts come from the file: 0x40000000 body blocks times 4
    // would wrap to 0 in 32 bits.
    const u64 tables =
        4 * u64(bodyCount) + u64(kFaceBytes) * faceCount + u64(kExpressionBytes) * expressionCount;
    if (tables > sizeBytes - kHeaderBytes) {
        host::Log("bustup: %u body blocks, %u faces and %u expressions do not fit in %u bytes\n", bodyCount,
                  faceCount, expressionCount, sizeBytes);
        return false;
    }
    header_ = PictureHeader::Read(p);
    bodyKey_ = ReadU32(p + 36);
    const u8* q = p + kHeaderBytes;
    body_.resize(bodyCount);
    for (u32& offset : body_) {
        offset = ReadU32(q);
        q += 4;
    }
    faces_.resize(faceCount);
    for (Face& face : faces_) {
        face.key = ReadU32(q);
        face.offset = ReadU32(q + 4);
        q += kFaceBytes;
    }
    expressions_.resize(expressionCount);
    for (Expression& expression : expressions_) {
        const void* end = std::memchr(q, 0, kNameBytes);
        expression.name.assign(reinterpret_cast<const char*>(q),
                               end ? static_cast<const u8*>(end) - q : kNameBytes);
        expression.face = ReadU32(q + 16);
        expression.base = ReadU32(q + 20);
        // Eye offsets lie at 24, 28 and 32 and mouth offsets at 36, 40 and 44, which fills the 48
        // bytes.
        for (u32 i = 0; i < kEyeStates; ++i) expression.eyes[i] = ReadU32(q + 24 + 4 * i);
        for (u32 i = 0; i < kMouthLevels; ++i) expression.mouths[i] = ReadU32(q + 36 + 4 * i);
        q += kExpressionBytes;
    }
    data_ = p;
    size_ = sizeBytes;
    return true;
}

const BustupFile::Expression* BustupFile::FindExpression(const char* name) const {
    if (name == nullptr) return nullptr;
    for (const Expression& expression : expressions_) {
        if (expression.name == name) return &expression;
    }
    return nullptr;
}

bool BustupFile::OpenBlock(u32 offset, PictureBlock& block) const {
    return block.OpenInFile(data_, size_, offset, "bustup");
}

}  // namespace rinto
