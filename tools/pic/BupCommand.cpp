// rinto-tool bup: build ".bup" bust-ups from PNGs and list their structure through the
// runtime's own bust-up reader and block decoder.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "FileChecks.h"
#include "ReaderLog.h"
#include "ToolArgs.h"
#include "ToolCommand.h"
#include "ToolFiles.h"
#include "host/PngImage.h"
#include "layers/BustupFile.h"
#include "layers/PictureBlock.h"
#include "pic/BlockEncoder.h"
#include "pic/BustupWriter.h"

namespace rinto::tool {
namespace {

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: rinto-tool bup build OUT.bup --body PNG\n"
                 "           --expression NAME:base=PNG,eyes=PNG,PNG,PNG,mouth=PNG,PNG,PNG [--face PNG] ...\n"
                 "           [--anchor X,Y] [--block N]\n"
                 "       rinto-tool bup list FILE.bup\n\n"
                 "build  every PNG is a whole-canvas picture of the body's size. Eyes are open, half-closed\n"
                 "       and closed; mouths closed, half and open. A --face after an --expression belongs\n"
                 "       to it; expressions naming the same face PNG share it. The anchor defaults to the\n"
                 "       centre, the body block size to 256\n"
                 "list   prints the header, the body blocks, the faces and every expression's blocks\n");
}

// Loads the pictures of one build and holds them to a single size. The first successful load sets
// that size, so the order of the calls decides which picture the others are measured against.
struct Pictures {
    int width = 0;
    int height = 0;
    bool Load(const std::string& path, BustupWriter::Picture* picture) {
        host::PngImage image;
        if (!LoadPngInput("bup", path, &image)) return false;
        // A width of 0 means that no picture has been loaded yet.
        if (width == 0) {
            width = image.width;
            height = image.height;
        } else if (image.width != width || image.height != height) {
            std::fprintf(stderr, "bup: %s is %d x %d, not %d x %d like the body\n", path.c_str(), image.width,
                         image.height, width, height);
            return false;
        }
        // Moves the pixels out, so a large canvas is not copied. `picture` is left untouched when
        // loading or the size check fails.
        picture->rgba = std::move(image.rgba);
        return true;
    }
};

// NAME:base=PNG,eyes=PNG,PNG,PNG,mouth=PNG,PNG,PNG
bool ParseExpression(const std::string& spec, Pictures& pictures, BustupWriter::Expression* e) {
    const size_t colon = spec.find(':');
    if (colon == std::string::npos) return false;
    e->name = spec.substr(0, colon);
    std::vector<std::string> items;
    // Using <= lets a trailing comma produce an empty last item instead of vanishing. In "a:b,"
    // the items are "b" and "", and the empty one goes through the same checks as a path. Without
    // a further comma, find returns npos and min turns that into the end of the string.
    for (size_t at = colon + 1; at <= spec.size();) {
        const size_t comma = std::min(spec.find(',', at), spec.size());
        items.push_back(spec.substr(at, comma - at));
        at = comma + 1;
    }
    // Stays set from item to item, so in "eyes=A,B,C" the paths B and C still belong to "eyes". An
    // item before the first key has an empty key and is rejected below.
    std::string key;
    int eyes = 0, mouths = 0;
    bool base = false;
    // Taken by value because the key is cut off the front of the item.
    for (std::string item : items) {
        const size_t equals = item.find('=');
        if (equals != std::string::npos) {
            key = item.substr(0, equals);
            item = item.substr(equals + 1);
        }
        BustupWriter::Picture* target = nullptr;
        // A second base fails this test and falls through to the error, as do a fourth eye and a
        // fourth mouth.
        if (key == "base" && !base) {
            target = &e->base;
            base = true;
        } else if (key == "eyes" && eyes < 3) {
            // The position in the list chooses the state: the first path goes to eyes[0], the
            // second to eyes[1] and the third to eyes[2]. Mouths work the same way.
            target = &e->eyes[eyes++];
        } else if (key == "mouth" && mouths < 3) {
            target = &e->mouths[mouths++];
        } else {
            std::fprintf(stderr, "bup: unexpected '%s' in --expression %s\n", item.c_str(), e->name.c_str());
            return false;
        }
        if (!pictures.Load(item, target)) return false;
    }
    if (!base || eyes != 3 || mouths != 3) {
        std::fprintf(stderr, "bup: --expression %s needs a base, three eyes and three mouths\n",
                     e->name.c_str());
        return false;
    }
    return true;
}

// Goes through the arguments twice. The first pass checks their shape, collects the plain values
// and reserves one entry per expression; the second loads the pictures once the body has fixed
// their size. This lets --body stand anywhere on the command line. Returns 2 for wrong usage and 1
// when a picture, the build or the writing fails.
int Build(int argc, char** argv) {
    if (argc < 3) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string outPath = argv[2];
    BustupWriter::Input input;
    Pictures pictures;
    std::map<std::string, int> facePaths;
    std::string bodyPath;
    bool anchorGiven = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options come in pairs with a value, so a last option without one is an error. This check
        // has to precede the ++i that reads the value.
        if (i + 1 >= argc) {
            PrintUsage(stderr);
            return 2;
        }
        const std::string value = argv[++i];
        if (arg == "--body") {
            bodyPath = value;
        } else if (arg == "--expression") {
            // Adds an empty entry without parsing the value. It lets the --face test below see
            // whether an expression came first, and the second pass fills it in.
            input.expressions.emplace_back();
        } else if (arg == "--face") {
            if (input.expressions.empty()) {
                std::fprintf(stderr, "bup: --face belongs after an --expression\n");
                return 2;
            }
        } else if (arg == "--anchor") {
            if (std::sscanf(value.c_str(), "%d,%d", &input.anchorX, &input.anchorY) != 2) {
                std::fprintf(stderr, "bup: --anchor wants X,Y\n");
                return 2;
            }
            anchorGiven = true;
        } else if (arg == "--block") {
            input.blockSize = std::atoi(value.c_str());
        } else {
            PrintUsage(stderr);
            return 2;
        }
    }
    if (bodyPath.empty() || input.expressions.empty()) {
        std::fprintf(stderr, "bup: a --body and at least one --expression are needed\n");
        return 2;
    }
    // The body first, so every part is checked against its size.
    if (!pictures.Load(bodyPath, &input.body)) return 1;
    size_t expression = 0;
    // Can step by two without checks because the first pass accepted nothing but option and value
    // pairs.
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const std::string value = argv[i + 1];
        if (arg == "--expression") {
            // Entries are filled in command-line order, and `expression` then points one past the
            // current one.
            if (!ParseExpression(value, pictures, &input.expressions[expression++])) return 1;
        } else if (arg == "--face") {
            // The number of faces so far is the index the new face will get. If the path is
            // already known, emplace changes nothing and `it` holds the earlier index: paths A, B,
            // A give 0, 1, 0 and load two pictures. Paths are compared as text.
            auto [it, added] = facePaths.emplace(value, int(input.faces.size()));
            if (added) {
                input.faces.emplace_back();
                if (!pictures.Load(value, &input.faces.back())) return 1;
            }
            // The minus one selects the expression just parsed. It cannot fall below zero, since
            // the first pass refused a --face with no expression before it. When an expression has
            // several faces, the last one stays.
            input.expressions[expression - 1].face = it->second;
        }
    }
    input.width = pictures.width;
    input.height = pictures.height;
    // Has to wait for the body, whose size is unknown during the first pass. The halves round
    // down, so a width of 801 puts the anchor at 400.
    if (!anchorGiven) {
        input.anchorX = input.width / 2;
        input.anchorY = input.height / 2;
    }
    std::vector<u8> file;
    BustupWriter::Stats stats;
    std::string error;
    // The whole file is built in memory first, so input that is refused here leaves the output
    // path untouched.
    if (!BustupWriter::Build(input, &file, &stats, &error)) {
        std::fprintf(stderr, "bup: %s\n", error.c_str());
        return 1;
    }
    if (WriteWholeFile(outPath, file) != FILE_OK) {
        std::fprintf(stderr, "bup: cannot write %s\n", outPath.c_str());
        return 1;
    }
    // `records` counts distinct blocks, so it can be smaller than the number of parts when several
    // of them encode to the same bytes.
    std::printf("%s: %d x %d, %u body blocks, %zu expressions, %u blocks, %zu bytes\n", outPath.c_str(),
                input.width, input.height, stats.bodyBlocks, input.expressions.size(), stats.records,
                file.size());
    return 0;
}

// One line for the block at `offset`; false when it is broken.
bool PrintBlock(const BustupFile& file, const char* what, u32 offset) {
    // Offset 0 stands for a part that draws nothing and counts as intact. A block cannot lie there
    // because the header does.
    if (offset == 0) {
        std::printf("  %s: none\n", what);
        return true;
    }
    PictureBlock block;
    std::vector<u8> scratch, pixels;
    // Decodes the pixels as well as opening the block, so damage in the pixel data is noticed too.
    // The decoded pixels are then discarded; the line below needs only the block's header values.
    if (!file.OpenBlock(offset, block) || !block.Decode(scratch, pixels)) {
        std::printf("  %s @%u: broken\n", what, offset);
        return false;
    }
    const char* encoding = BlockEncoder::EncodingName(block);
    std::printf("  %s @%u: origin %d,%d texture %u x %u, %s, %s, %u opaque + %u translucent rectangles\n",
                what, offset, block.GetOriginX(), block.GetOriginY(), block.GetWidth(), block.GetHeight(),
                encoding, block.GetCompressedBytes() ? "compressed" : "stored", block.GetOpaqueCount(),
                block.GetTranslucentCount());
    return true;
}

int List(int argc, char** argv) {
    if (argc != 3) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string path = argv[2];
    const Signature signature = {"a bust-up", BustupFile::kMagic, sizeof(BustupFile::kMagic)};
    std::vector<u8> bytes;
    if (!ReadInput("bup", path, &bytes, &signature)) return 1;
    // The reader's line for each broken block is held back; one line sums them up.
    ReaderLog log;
    BustupFile file;
    // The size test comes first because the reader takes a 32-bit length, and the cast would cut a
    // larger one short.
    if (bytes.size() > 0xFFFFFFFFu || !file.Open(bytes.data(), u32(bytes.size()))) {
        PrintError("bup", "%s", log.Explain("'" + path + "' is not a bust-up").c_str());
        return 1;
    }
    std::printf("bustup %d x %d, anchor %d,%d, body key %08X, %zu body blocks, %zu faces, %zu expressions\n",
                file.GetWidth(), file.GetHeight(), file.GetAnchorX(), file.GetAnchorY(), file.GetBodyKey(),
                file.GetBodyBlocks().size(), file.GetFaces().size(), file.GetExpressions().size());
    bool ok = true;
    std::printf("body\n");
    // PrintBlock stands to the left of && so that it runs even after a broken block. The other way
    // round, the listing would stop at the first failure. The calls below follow the same pattern.
    for (u32 offset : file.GetBodyBlocks()) ok = PrintBlock(file, "block", offset) && ok;
    for (size_t i = 0; i < file.GetFaces().size(); ++i) {
        std::printf("face %zu key %08X\n", i, file.GetFaces()[i].key);
        ok = PrintBlock(file, "block", file.GetFaces()[i].offset) && ok;
    }
    for (const BustupFile::Expression& e : file.GetExpressions()) {
        std::printf("expression \"%s\" face %u\n", e.name.c_str(), e.face);
        ok = PrintBlock(file, "base", e.base) && ok;
        const char* eyes[3] = {"eyes open", "eyes half", "eyes closed"};
        const char* mouths[3] = {"mouth closed", "mouth half", "mouth open"};
        for (int k = 0; k < 3; ++k) ok = PrintBlock(file, eyes[k], e.eyes[k]) && ok;
        for (int k = 0; k < 3; ++k) ok = PrintBlock(file, mouths[k], e.mouths[k]) && ok;
    }
    if (ok) return 0;
    // Pushes the listing out before the error line, so the two keep their order when both streams
    // go to one place.
    std::fflush(stdout);
    PrintError("bup", "%s", log.Explain("'" + path + "' is damaged: " + CheckBustup(file)).c_str());
    return 1;
}

// Both actions receive the full argument list, which is why they read their first operand from
// argv[2].
int RunBup(int argc, char** argv) {
    return RunAction(argc, argv, {{"build", Build}, {"list", List}}, PrintUsage);
}

}  // namespace

RINTO_TOOL_COMMAND(bup, "build and list .bup bust-ups", RunBup);

}  // namespace rinto::tool
