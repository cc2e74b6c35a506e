/*
 * Checks pictures, bust-ups, sprite atlases and fonts by decoding what they contain, not just by
 * reading their headers. Each check counts the parts that fail and returns one sentence about
 * them, or an empty string when it finds nothing wrong. Pictures and bust-ups only differ in how
 * their block offsets are gathered and share the decoding in CheckBlocks.
 */
#include "FileChecks.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "graphics/Font.h"
#include "graphics/FontFile.h"
#include "graphics/TXAFile.h"
#include "layers/BustupFile.h"
#include "layers/PictureBlock.h"
#include "layers/PictureFile.h"

namespace rinto::tool {
namespace {

// Two broken blocks out of 40 give "2 of 40 blocks are cut off or do not decode". The empty string
// for none broken is what the callers pass on as success.
std::string Count(size_t broken, size_t total, const char* what, const char* fault) {
    if (broken == 0) return {};
    return std::to_string(broken) + " of " + std::to_string(total) + " " + what + " " + fault;
}

// Blocks shared by several cells or expressions are checked once.
template <typename File>
std::string CheckBlocks(const File& file, const std::vector<u32>& offsets) {
    const std::set<u32> distinct(offsets.begin(), offsets.end());
    // Declared outside the loop so that the buffers are reused from block to block. Only the
    // success of decoding matters; the pixels are not looked at.
    std::vector<u8> scratch, pixels;
    size_t broken = 0;
    for (u32 offset : distinct) {
        PictureBlock block;
        // The order matters: Decode is tried only on a block that OpenBlock has filled in.
        if (!file.OpenBlock(offset, block) || !block.Decode(scratch, pixels)) ++broken;
    }
    return Count(broken, distinct.size(), "blocks", "are cut off or do not decode");
}

}  // namespace

std::string CheckPicture(const PictureFile& file) {
    std::vector<u32> offsets;
    for (const PictureFile::Cell& cell : file.GetCells()) offsets.push_back(cell.offset);
    return CheckBlocks(file, offsets);
}

std::string CheckBustup(const BustupFile& file) {
    // Collects the body, the faces and each expression's base, eyes and mouths into one list, so a
    // block used by several of them is counted once in the totals.
    std::vector<u32> offsets = file.GetBodyBlocks();
    for (const BustupFile::Face& face : file.GetFaces()) offsets.push_back(face.offset);
    for (const BustupFile::Expression& e : file.GetExpressions()) {
        offsets.push_back(e.base);
        offsets.insert(offsets.end(), std::begin(e.eyes), std::end(e.eyes));
        offsets.insert(offsets.end(), std::begin(e.mouths), std::end(e.mouths));
    }
    // A bust-up's offset 0 is a part it does not have.
    offsets.erase(std::remove(offsets.begin(), offsets.end(), 0u), offsets.end());
    return CheckBlocks(file, offsets);
}

std::string CheckAtlas(const TXAFile& file) {
    const size_t read = file.GetEntries().size();
    // A short table is reported on its own before any decoding, since a count over the entries
    // that were read would hide the missing ones.
    if (read != file.GetDeclaredCount()) {
        return "the entry table ends after " + std::to_string(read) + " of " +
               std::to_string(file.GetDeclaredCount()) + " entries";
    }
    std::vector<u8> scratch, pixels;
    size_t broken = 0;
    for (const TXAFile::Entry& entry : file.GetEntries()) {
        if (!file.Decode(entry, scratch, pixels)) ++broken;
    }
    return Count(broken, read, "sprites", "are cut off or do not decode");
}

std::string CheckFont(const Font& font, const std::vector<u8>& bytes) {
    // The size test comes before the table is read straight from the bytes. Both arguments must
    // belong to the same font: the bytes tell which codes have a glyph, the font decodes them.
    if (!font || bytes.size() < FontFile::kRecordsOffset) return "no font";
    size_t glyphs = 0;
    size_t broken = 0;
    char32_t first = 0;
    std::vector<u8> bits;
    for (u32 code = 0; code < FontFile::kCodeCount; ++code) {
        // GetGlyphPtr answers null both for a code without a glyph and for a broken record; the
        // table tells them apart.
        if (FontFile::ReadU32(&bytes[FontFile::kOffsetTableOffset + code * 4]) == 0) continue;
        ++glyphs;
        Font::GlyphInfo info;
        bool ok = font.GetGlyphInfo(info, code);
        if (ok) {
            // The buffer size comes from the glyph's own record, so the bits are fetched only
            // after GetGlyphInfo has succeeded.
            bits.resize(info.bitsBytes);
            ok = font.GetGlyphBits(bits.data(), code);
        }
        // The count is raised after the comparison, so only the first broken glyph sees 0 and
        // stores its code. Later ones are just counted.
        if (!ok && broken++ == 0) first = code;
    }
    if (broken == 0) return {};
    char code[16];
    // At least four hexadecimal digits, so 0x41 is shown as U+0041.
    std::snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned>(first));
    return Count(broken, glyphs, "glyphs", "lie outside the file or do not decode") + ", the first " + code;
}

}  // namespace rinto::tool
