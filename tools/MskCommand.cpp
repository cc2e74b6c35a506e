// rinto-tool msk: build ".msk" transition masks from greyscale PNGs or generators, and view them
// as PNGs through the runtime's own mask reader.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MaskWriter.h"
#include "ReaderLog.h"
#include "ToolArgs.h"
#include "ToolCommand.h"
#include "ToolFiles.h"
#include "graphics/MaskFile.h"
#include "host/PngImage.h"

namespace rinto::tool {
namespace {

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: rinto-tool msk build OUT.msk IN.png [--compress]\n"
                 "       rinto-tool msk build OUT.msk --gen KIND [--size WxH] [--compress]\n"
                 "       rinto-tool msk view IN.msk OUT.png\n\n"
                 "build  writes the PNG's grey values (luma of R, G, B; alpha ignored) as the mask:\n"
                 "       0 (black) changes first, 255 (white) last. --gen draws one instead:\n"
                 "         linear:ANGLE  a straight edge; 0 degrees wipes left to right, 90 top down\n"
                 "         radial        from the centre outwards\n"
                 "         blinds:N      N horizontal slats, each opening downwards\n"
                 "         noise:SEED    random pixels, a dissolve\n"
                 "       at --size (default 480x270; stretched over the screen when used).\n"
                 "       --compress stores the rows LZSS2-compressed when that makes them smaller\n"
                 "view   writes the mask's values as a greyscale PNG of the mask's size\n");
}

// Expects the action word in argv[1] and the output path in argv[2]; options and the PNG may
// follow in any order. Either source ends up as one grey byte per pixel in `values`, which
// BuildMaskFile turns into the file. Returns 2 for a bad command line or generator spec, 1 when a
// file cannot be read, used or written.
int Build(int argc, char** argv) {
    if (argc < 3) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string out = argv[2];
    std::string png;
    std::string gen;
    std::string size;
    bool compress = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--compress") {
            compress = true;
        } else if ((arg == "--gen" || arg == "--size") && i + 1 < argc) {
            (arg == "--gen" ? gen : size) = argv[++i];
        } else if (arg.rfind("--", 0) != 0 && png.empty()) {
            // Only the first bare argument lands here. A second one, or a --gen or --size with no
            // value after it, falls through to the error below.
            png = arg;
        } else {
            std::fprintf(stderr, "msk: unexpected argument '%s'\n", arg.c_str());
            PrintUsage(stderr);
            return 2;
        }
    }
    // The two emptiness tests are equal when both sources are missing and when both are given, so
    // one comparison refuses both cases.
    if (png.empty() == gen.empty() || (!size.empty() && gen.empty())) {
        std::fprintf(stderr, "msk: build takes either a PNG or --gen (and --size only with --gen)\n");
        PrintUsage(stderr);
        return 2;
    }

    std::vector<u8> values;
    // These defaults serve --gen without --size; a PNG replaces them with its own size.
    unsigned width = 480;
    unsigned height = 270;
    if (!gen.empty()) {
        if (!size.empty() && !ParseSize(size, &width, &height)) {
            std::fprintf(stderr, "msk: bad size '%s' (WxH, each 1 to 65535)\n", size.c_str());
            return 2;
        }
        std::string error;
        if (!GenerateMask(gen, width, height, &values, &error)) {
            std::fprintf(stderr, "msk: %s\n", error.c_str());
            return 2;
        }
    } else {
        host::PngImage image;
        if (!LoadPngInput("msk", png, &image)) return 1;
        // The header holds each side in 16 bits, and BuildMaskFile needs at least one pixel per
        // row. The test runs on the signed values, before the conversion to unsigned below.
        if (image.width < 1 || image.height < 1 || image.width > 65535 || image.height > 65535) {
            std::fprintf(stderr, "msk: '%s' is %d x %d; masks are 1 to 65535 pixels a side\n", png.c_str(),
                         image.width, image.height);
            return 1;
        }
        width = unsigned(image.width);
        height = unsigned(image.height);
        values.resize(size_t(width) * height);
        for (size_t i = 0; i < values.size(); ++i) {
            const u8* p = &image.rgba[i * 4];
            // The weights add up to 1000, so the result cannot exceed 255, and the 500 rounds to
            // nearest. Pure red gives (76245 + 500) / 1000 = 76, and a grey pixel keeps its value
            // exactly.
            values[i] = u8((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
        }
    }
    const std::vector<u8> file = BuildMaskFile(values.data(), width, height, compress);
    // The whole file is built in memory first, so bad input is refused before the output path is
    // touched.
    if (WriteWholeFile(out, file) != FILE_OK) {
        std::fprintf(stderr, "msk: cannot write '%s'\n", out.c_str());
        return 1;
    }
    return 0;
}

// Reads the file, has MaskFile parse it and spreads each value over a grey pixel. As in Build,
// argv[1] is the action word, so a full command line has four entries. Returns 2 for a wrong
// argument count and 1 when reading, parsing or saving fails.
int View(int argc, char** argv) {
    if (argc != 4) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string path = argv[2];
    const Signature signature = {"a mask", MaskFile::kSignature, sizeof(MaskFile::kSignature)};
    std::vector<u8> bytes;
    if (!ReadInput("msk", path, &bytes, &signature)) return 1;
    MaskFile mask;
    {
        // Holds back what the reader logs while it parses. Explain must be called before the block
        // ends, since the collected log goes with it.
        ReaderLog log;
        if (!mask.Parse(bytes.data(), bytes.size())) {
            PrintError("msk", "%s", log.Explain("'" + path + "' is not a valid mask").c_str());
            return 1;
        }
    }
    host::PngImage image;
    image.width = int(mask.GetWidth());
    image.height = int(mask.GetHeight());
    image.rgba.reserve(mask.GetPixels().size() * 4);
    // The value goes into R, G and B with full alpha, giving an opaque grey pixel. The luma in
    // Build maps such a pixel back to the same value, so a viewed mask can be built again without
    // a change to its pixels.
    for (u8 v : mask.GetPixels()) image.rgba.insert(image.rgba.end(), {v, v, v, 0xFF});
    if (!image.Save(argv[3])) {
        std::fprintf(stderr, "msk: cannot write '%s'\n", argv[3]);
        return 1;
    }
    return 0;
}

// Each action word is paired with its handler. The handlers count their arguments with the action
// word still in argv[1].
int RunMsk(int argc, char** argv) {
    return RunAction(argc, argv, {{"build", Build}, {"view", View}}, PrintUsage);
}

}  // namespace

RINTO_TOOL_COMMAND(msk, "build and view .msk transition masks", RunMsk);

}  // namespace rinto::tool
