// rinto-tool lzss: compresses and decompresses raw LZSS2 data, as stored in atlases, pictures,
// masks and fonts.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LZSS2Encoder.h"
#include "ReaderLog.h"
#include "ToolArgs.h"
#include "ToolCommand.h"
#include "ToolFiles.h"
#include "base/Buffer.h"
#include "base/LZSS2.h"

namespace rinto::tool {
namespace {

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: rinto-tool lzss --compress|--decompress --bits 10|12 IN OUT\n\n"
                 "Raw LZSS2 data without a header, with the offset width of the format that\n"
                 "holds them (12 for atlases and pictures, 10 for glyph bitmaps).\n");
}

int Decompress(const std::vector<u8>& in, u32 offsetBits, const char* inPath, const char* outPath) {
    // Every format stores data that compress to nothing as stored data instead, so an empty stream
    // is a file given by mistake.
    if (in.empty()) {
        std::fprintf(stderr, "rinto-tool lzss: '%s' is empty: there is no stream to decompress\n", inPath);
        return 1;
    }
    // A reference is two bytes for at most MaxMatch bytes of output, so this bound always holds
    // the whole stream and a full output means the input is longer than any real resource.
    const u64 bound = (u64(in.size()) / 2 + 1) * LZSS2::MaxMatch(offsetBits);
    if (bound > 0xFFFFFFFFu) {
        std::fprintf(stderr, "rinto-tool lzss: input too large\n");
        return 1;
    }
    Buffer out{u32(bound)};
    if (out.IsEmpty()) return 1;
    LZSS2::DecodeStatus status;
    u32 written = 0;
    {
        // The decoder's log line says what the status below reports again.
        ReaderLog log;
        written = LZSS2::Decode(out.data, out.size, in.data(), u32(in.size()), offsetBits, &status);
    }
    switch (status) {
        case LZSS2::DECODE_END_OF_INPUT:
            break;
        case LZSS2::DECODE_TRUNCATED:
            std::fprintf(stderr, "rinto-tool lzss: '%s': the data end inside a reference\n", inPath);
            return 1;
        case LZSS2::DECODE_BAD_REFERENCE:
            std::fprintf(stderr,
                         "rinto-tool lzss: '%s': a reference points before the start (after %u bytes)\n",
                         inPath, written);
            return 1;
        default:
            std::fprintf(stderr, "rinto-tool lzss: '%s': the data are malformed\n", inPath);
            return 1;
    }
    if (!ReportFileResult("rinto-tool lzss", WriteWholeFile(outPath, out.data, written), outPath)) return 1;
    std::printf("%zu -> %u bytes\n", in.size(), written);
    return 0;
}

int RunLzss(int argc, char** argv) {
    int mode = 0;  // 1 compress, 2 decompress
    u32 offsetBits = 0;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (IsHelpOption(arg)) {
            PrintUsage(stdout);
            return 0;
        } else if (arg == "--compress") {
            mode = 1;
        } else if (arg == "--decompress") {
            mode = 2;
        } else if (arg == "--bits" && i + 1 < argc) {
            const std::string bits = argv[++i];
            offsetBits = bits == "10" ? 10 : bits == "12" ? 12 : 0;
            if (offsetBits == 0) {
                std::fprintf(stderr, "rinto-tool lzss: --bits must be 10 or 12\n");
                return 2;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "rinto-tool lzss: unknown option %s\n", arg.c_str());
            PrintUsage(stderr);
            return 2;
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (mode == 0 || offsetBits == 0 || paths.size() != 2) {
        PrintUsage(stderr);
        return 2;
    }
    std::vector<u8> in;
    if (!ReportFileResult("rinto-tool lzss", ReadWholeFile(paths[0], &in), paths[0])) return 1;
    if (in.size() > 0xFFFFFFFFu) {
        std::fprintf(stderr, "rinto-tool lzss: input too large\n");
        return 1;
    }
    if (mode == 2) return Decompress(in, offsetBits, paths[0], paths[1]);
    const std::vector<u8> out = LZSS2Encoder(offsetBits).Encode(in.data(), in.size());
    if (!ReportFileResult("rinto-tool lzss", WriteWholeFile(paths[1], out), paths[1])) return 1;
    std::printf("%zu -> %zu bytes\n", in.size(), out.size());
    return 0;
}

}  // namespace

RINTO_TOOL_COMMAND(lzss, "compress and decompress raw LZSS2 data (--bits 10 or 12)", RunLzss);

}  // namespace rinto::tool
