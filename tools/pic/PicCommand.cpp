// rinto-tool pic: build ".pic" pictures from PNGs and list their structure through the
// runtime's own picture reader and block decoder.

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ReaderLog.h"
#include "ToolArgs.h"
#include "ToolCommand.h"
#include "ToolFiles.h"
#include "host/PngImage.h"
#include "layers/PictureBlock.h"
#include "layers/PictureFile.h"
#include "pic/BlockEncoder.h"
#include "pic/PictureWriter.h"

namespace rinto::tool {
namespace {

// Build and List pass stderr here when their arguments are wrong. The stream is a parameter so
// that RunAction, which gets this function as a callback, can pick its own.
void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: rinto-tool pic build OUT.pic IN.png [--anchor X,Y] [--block N]\n"
                 "       rinto-tool pic list FILE.pic\n\n"
                 "build  cuts the picture into blocks of N pixels (default 256, a multiple of 8), keeps\n"
                 "       the opaque and translucent rectangles of each, stores identical blocks once,\n"
                 "       uses palette pixels where they are lossless and compresses with LZSS2. The\n"
                 "       anchor (the point placed at the layer's position) defaults to the centre\n"
                 "list   prints the header, every cell and every distinct block: rectangles, encoding,\n"
                 "       sizes, and whether its pixels decode\n");
}

// Returns 2 for a usage error, 1 when loading, building or writing fails, and 0 once the file is
// written. The action word is argv[1], so the paths sit at argv[2] and argv[3] and the count of 4
// covers both.
int Build(int argc, char** argv) {
    if (argc < 4) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string outPath = argv[2];
    const std::string inPath = argv[3];
    PictureWriter::Options options;
    bool anchorGiven = false;
    // An option at the end of the line without its value fails the i + 1 < argc test and falls
    // through to the usage text, so argv is not read past its end.
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--anchor" && i + 1 < argc) {
            // Both numbers must parse: "10" alone fills one of them and is refused. Negative
            // numbers are accepted here, and the 16-bit range is checked later by
            // PictureWriter::Build.
            if (std::sscanf(argv[++i], "%d,%d", &options.anchorX, &options.anchorY) != 2) {
                std::fprintf(stderr, "pic: --anchor wants X,Y\n");
                return 2;
            }
            anchorGiven = true;
        } else if (arg == "--block" && i + 1 < argc) {
            // Text that is no number becomes 0, which PictureWriter::Build refuses as too small,
            // so no check is needed here.
            options.blockSize = std::atoi(argv[++i]);
        } else {
            PrintUsage(stderr);
            return 2;
        }
    }
    host::PngImage image;
    if (!LoadPngInput("pic", inPath, &image)) return 1;
    // The default needs the picture's size, so it waits for the load. The flag is needed because
    // 0,0 is a valid anchor and cannot stand for "not given". The halves round down: a width of
    // 101 gives 50.
    if (!anchorGiven) {
        options.anchorX = image.width / 2;
        options.anchorY = image.height / 2;
    }
    std::vector<u8> file;
    PictureWriter::Stats stats;
    std::string error;
    if (!PictureWriter::Build(image.width, image.height, image.rgba, options, &file, &stats, &error)) {
        std::fprintf(stderr, "pic: %s: %s\n", inPath.c_str(), error.c_str());
        return 1;
    }
    if (WriteWholeFile(outPath, file) != FILE_OK) {
        std::fprintf(stderr, "pic: cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("%s: %d x %d, %u cells, %u blocks, %zu bytes\n", outPath.c_str(), image.width, image.height,
                stats.cells, stats.blocks, file.size());
    return 0;
}

int List(int argc, char** argv) {
    if (argc != 3) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string path = argv[2];
    const Signature signature = {"a picture", PictureFile::kMagic, sizeof(PictureFile::kMagic)};
    std::vector<u8> bytes;
    if (!ReadInput("pic", path, &bytes, &signature)) return 1;
    // The reader's line for each broken block is held back; one line sums them up.
    ReaderLog log;
    PictureFile file;
    // Open takes a 32-bit size. The size test comes first so that the cast cannot shorten a larger
    // length into a plausible one.
    if (bytes.size() > 0xFFFFFFFFu || !file.Open(bytes.data(), u32(bytes.size()))) {
        PrintError("pic", "%s", log.Explain("'" + path + "' is not a picture").c_str());
        return 1;
    }
    std::printf("picture %d x %d, anchor %d,%d, key %08X, %zu cells\n", file.GetWidth(), file.GetHeight(),
                file.GetAnchorX(), file.GetAnchorY(), file.GetKey(), file.GetCells().size());
    // Offsets of the blocks met so far. Cells that share a block hold the same offset, so offsets
    // 100, 100, 140 print two blocks and leave a size of 2, the total used in the closing message.
    std::set<u32> seen;
    std::vector<u8> scratch, pixels;
    size_t broken = 0;
    for (const PictureFile::Cell& cell : file.GetCells()) {
        // The lookup must come before the insert below, or every cell would be printed as shared.
        std::printf("cell %d,%d block @%u%s\n", cell.x, cell.y, cell.offset,
                    seen.count(cell.offset) ? " (shared)" : "");
        if (!seen.insert(cell.offset).second) continue;
        PictureBlock block;
        // The pixels are decoded just to learn whether they can be; their values are not used. A
        // bad block is counted once, as its offset is already in the set, and the walk goes on to
        // list the rest.
        if (!file.OpenBlock(cell.offset, block) || !block.Decode(scratch, pixels)) {
            std::printf("  broken\n");
            ++broken;
            continue;
        }
        std::printf("  origin %d,%d texture %u x %u, %s, %s, %u opaque + %u translucent rectangles\n",
                    block.GetOriginX(), block.GetOriginY(), block.GetWidth(), block.GetHeight(),
                    BlockEncoder::EncodingName(block), block.GetCompressedBytes() ? "compressed" : "stored",
                    block.GetOpaqueCount(), block.GetTranslucentCount());
        // Opaque rectangles come first in the block's list. With 2 opaque and 3 translucent ones,
        // indices 0 and 1 are opaque and 2 to 4 translucent.
        for (u32 i = 0; i < block.GetRectCount(); ++i) {
            const PictureBlock::Rect16 r = block.GetRect(i);
            std::printf("    %s %u,%u - %u,%u\n", i < block.GetOpaqueCount() ? "opaque" : "translucent", r.x0,
                        r.y0, r.x1, r.y1);
        }
    }
    if (broken == 0) return 0;
    // Pushes the buffered listing out before the error line, so the summary does not appear ahead
    // of the blocks it sums up.
    std::fflush(stdout);
    PrintError("pic", "%s",
               log.Explain("'" + path + "' is damaged: " + std::to_string(broken) + " of " +
                           std::to_string(seen.size()) + " blocks are cut off or do not decode")
                   .c_str());
    return 1;
}

int RunPic(int argc, char** argv) {
    return RunAction(argc, argv, {{"build", Build}, {"list", List}}, PrintUsage);
}

}  // namespace

RINTO_TOOL_COMMAND(pic, "build and list .pic pictures", RunPic);

}  // namespace rinto::tool
