// Pictures and bust-ups are downloaded: any bytes must give tables and block decodes that stay
// inside the file and the buffers, with allocations bounded by what the data can produce.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "layers/BustupFile.h"
#include "layers/PictureBlock.h"
#include "layers/PictureFile.h"

namespace {

// A template lets both file types share this path, since each has an OpenBlock taking an offset
// and a block to fill. Decode runs only after OpenBlock accepts the offset, so a refused block is
// skipped and the rest still get their turn.
template <typename File>
void DecodeBlock(const File& file, rinto::u32 offset, std::vector<uint8_t>& scratch,
                 std::vector<uint8_t>& pixels) {
    rinto::PictureBlock block;
    if (file.OpenBlock(offset, block)) block.Decode(scratch, pixels);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rinto::fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both buffers are shared by all decodes of one input, so a decode is handed whatever the
    // previous block left in them.
    std::vector<uint8_t> scratch;
    std::vector<uint8_t> pixels;
    rinto::PictureFile picture;
    if (picture.Open(data, static_cast<rinto::u32>(size))) {
        for (const rinto::PictureFile::Cell& cell : picture.GetCells())
            DecodeBlock(picture, cell.offset, scratch, pixels);
    }
    // The same bytes go to the second format whether or not the first accepted them, so one corpus
    // serves both parsers.
    rinto::BustupFile bustup;
    if (bustup.Open(data, static_cast<rinto::u32>(size))) {
        for (rinto::u32 offset : bustup.GetBodyBlocks()) DecodeBlock(bustup, offset, scratch, pixels);
        for (const rinto::BustupFile::Face& face : bustup.GetFaces())
            DecodeBlock(bustup, face.offset, scratch, pixels);
        for (const rinto::BustupFile::Expression& e : bustup.GetExpressions()) {
            DecodeBlock(bustup, e.base, scratch, pixels);
            for (rinto::u32 offset : e.eyes) DecodeBlock(bustup, offset, scratch, pixels);
            for (rinto::u32 offset : e.mouths) DecodeBlock(bustup, offset, scratch, pixels);
        }
    }
    return 0;
}
