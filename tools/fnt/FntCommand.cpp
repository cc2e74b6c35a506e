// rinto-tool fnt: builds ".fnt" bitmap fonts from TrueType or OpenType fonts and inspects them.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "FileChecks.h"
#include "ReaderLog.h"
#include "ToolCommand.h"
#include "ToolFiles.h"
#include "base/UTF.h"
#include "fnt/FontBuilder.h"
#include "fnt/FontCharset.h"
#include "fnt/GlyphRasterizer.h"
#include "graphics/Font.h"
#include "graphics/FontFile.h"

namespace rinto::tool {
namespace {

// The caller picks the stream: stdout when help was asked for, stderr when the command line was
// wrong.
void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: rinto-tool fnt build OUT.fnt FONT.ttf|otf|ttc --size PX [--face N]\n"
                 "                            [--chars FILE]... [--ranges LIST] [--compress]\n"
                 "       rinto-tool fnt list FILE.fnt [CHAR|U+XXXX]... [--show]\n\n"
                 "build renders each character with FreeType at PX pixels (ascent + descent = PX)\n"
                 "into four coverage levels. The characters are those of the UTF-8 files given with\n"
                 "--chars and the hexadecimal ranges of --ranges (\"20-7E,3000-30FF,default\"); without\n"
                 "either, the default set: ASCII, half-width katakana and everything code page 932\n"
                 "maps. --compress codes each glyph with LZSS2. --face picks a face of a collection\n"
                 "(default: its Japanese face).\n"
                 "list prints the header and the records of the characters given; --show draws them.\n");
}

// Accepts only text that is a decimal number as a whole and lies within low to high; "12px" fails
// because strtol stops at the "p". `*value` is overwritten even when the result is false.
bool ParseNumber(const char* text, long low, long high, long* value) {
    char* end = nullptr;
    *value = std::strtol(text, &end, 10);
    return *text && *end == '\0' && *value >= low && *value <= high;
}

// Reads the whole command line first, then renders the characters into a FontBuilder and writes
// the file in one go at the end, so an earlier failure leaves OUT.fnt untouched. Returns 2 for a
// command line it cannot use, 1 when an input, a glyph or the output fails, and 0 on success.
int Build(int argc, char** argv) {
    std::vector<std::string> positional;
    // Zero stands for "no --size given"; ParseNumber refuses zero, so the test after the loop
    // cannot mistake a given size for a missing one.
    long size = 0;
    // A negative index leaves the choice of the face to GlyphRasterizer::Open.
    long face = -1;
    bool compress = false;
    // The set merges repeated characters from several options and yields them in ascending order,
    // so each new glyph lands at the end of the builder's sorted list.
    std::set<char32_t> chars;
    bool charsGiven = false;
    std::string error;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches none of the value branches and ends
        // up in the "unknown or incomplete" one, so argv[++i] stays within the arguments.
        const bool hasValue = i + 1 < argc;
        if (arg == "--size" && hasValue) {
            if (!ParseNumber(argv[++i], 1, FontBuilder::kMaxBitmapSide, &size)) {
                std::fprintf(stderr, "fnt: --size must be 1 to %u pixels\n", FontBuilder::kMaxBitmapSide);
                return 2;
            }
        } else if (arg == "--face" && hasValue) {
            if (!ParseNumber(argv[++i], 0, 1000, &face)) {
                std::fprintf(stderr, "fnt: bad --face\n");
                return 2;
            }
        } else if (arg == "--chars" && hasValue) {
            charsGiven = true;
            if (!FontCharset::AddCharsOfFile(argv[++i], &chars, &error)) {
                std::fprintf(stderr, "fnt: %s\n", error.c_str());
                return 1;
            }
        } else if (arg == "--ranges" && hasValue) {
            charsGiven = true;
            if (!FontCharset::AddRanges(argv[++i], &chars, &error)) {
                std::fprintf(stderr, "fnt: %s\n", error.c_str());
                return 2;
            }
        } else if (arg == "--compress") {
            compress = true;
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "fnt: unknown or incomplete option %s\n", arg.c_str());
            return 2;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2 || size == 0) {
        PrintUsage(stderr);
        return 2;
    }
    // Tests the flag, not an empty set, so the default set comes in only when neither --chars nor
    // --ranges was used.
    if (!charsGiven) chars = FontCharset::Default();

    if (!CheckInputPath("fnt", positional[1])) return 1;
    auto rasterizer =
        GlyphRasterizer::Open(positional[1], static_cast<int>(face), static_cast<unsigned>(size), &error);
    if (!rasterizer) {
        std::fprintf(stderr, "fnt: %s\n", error.c_str());
        return 1;
    }
    FontBuilder builder(static_cast<unsigned>(size), rasterizer->Ascent(), rasterizer->Descent());
    std::vector<char32_t> missing;
    unsigned skipped = 0;
    for (char32_t code : chars) {
        // AddGlyph would refuse such a code and thereby end the build; here it is only counted and
        // reported at the end.
        if (code >= FontFile::kCodeCount) {
            ++skipped;  // the file indexes UTF-16 code units only
            continue;
        }
        FontBuilder::Glyph glyph;
        // Render returns false both for a character the font lacks and for a real failure, and
        // only the latter sets `error`. Text left over from an earlier call would make a missing
        // character look like a failure.
        error.clear();
        if (!rasterizer->Render(code, &glyph, &error)) {
            if (!error.empty()) {
                std::fprintf(stderr, "fnt: %s\n", error.c_str());
                return 1;
            }
            missing.push_back(code);
            continue;
        }
        if (!builder.AddGlyph(glyph, &error)) {
            std::fprintf(stderr, "fnt: %s\n", error.c_str());
            return 1;
        }
    }
    if (builder.GlyphCount() == 0) {
        std::fprintf(stderr, "fnt: %s has none of the %zu characters asked for; %s not written\n",
                     rasterizer->FamilyName().c_str(), chars.size(), positional[0].c_str());
        return 1;
    }
    const std::vector<u8> file = builder.Build(compress);
    if (WriteWholeFile(positional[0], file) != FILE_OK) {
        std::fprintf(stderr, "fnt: cannot write %s\n", positional[0].c_str());
        return 1;
    }
    std::printf("%s: %zu glyphs from %s at %ld px (ascent %d, descent %d), %zu bytes%s\n",
                positional[0].c_str(), builder.GlyphCount(), rasterizer->FamilyName().c_str(), size,
                rasterizer->Ascent(), rasterizer->Descent(), file.size(), compress ? ", compressed" : "");
    if (!missing.empty()) {
        std::string list;
        // Names at most 16 of the missing characters; the line printed below still gives the full
        // count, and " ..." shows that the list was shortened.
        for (size_t i = 0; i < missing.size() && i < 16; ++i) {
            // Twelve bytes hold " U+" with up to eight hexadecimal digits and the terminator,
            // enough for any 32-bit value.
            char code[12];
            std::snprintf(code, sizeof(code), " U+%04X", static_cast<unsigned>(missing[i]));
            list += code;
        }
        std::printf("%zu characters are not in the font:%s%s\n", missing.size(), list.c_str(),
                    missing.size() > 16 ? " ..." : "");
    }
    if (skipped) std::printf("%u characters above U+FFFF left out\n", skipped);
    return 0;
}

// Takes either "U+" with hexadecimal digits or text that decodes to exactly one character. "U"
// alone is the letter itself, while "U+" without digits counts as two characters and is refused.
// `*code` may be overwritten even when the U+ form fails.
bool ParseChar(const std::string& text, char32_t* code) {
    if (text.size() > 2 && (text[0] == 'U' || text[0] == 'u') && text[1] == '+') {
        char* end = nullptr;
        const unsigned long value = std::strtoul(text.c_str() + 2, &end, 16);
        *code = static_cast<char32_t>(value);
        return *end == '\0' && value <= 0x10FFFF;
    }
    const std::u32string chars = UTF::ToUTF32(text);
    if (chars.size() != 1) return false;
    *code = chars[0];
    return true;
}

// Draws the glyph's box, which lies in the top-left corner of the largest level. Rows of the
// bitmap are bitmapWidth apart, not width, because the bitmap is usually padded to a power of two.
void ShowGlyph(const Font& font, const Font::GlyphInfo& info, char32_t code) {
    std::vector<u8> bits(info.bitsBytes);
    if (!font.GetGlyphBits(bits.data(), code)) {
        std::printf("  bitmap does not decode\n");
        return;
    }
    static const char kShades[] = " .:-=+*#%@";
    for (unsigned y = 0; y < info.height; ++y) {
        std::string row = "  |";
        // Maps coverage 0 to 255 onto the ten shades: 0 gives a blank, 128 gives 128 * 9 / 255 =
        // 4, which is "=", and 255 gives 9, which is "@".
        for (unsigned x = 0; x < info.width; ++x) row += kShades[bits[y * info.bitmapWidth + x] * 9 / 255];
        std::printf("%s|\n", row.c_str());
    }
}

// Prints the header and record counts, then the characters asked for, and checks the whole font
// last. Returns 2 for a bad command line, 1 for an unreadable or damaged file or a character
// without a glyph, and 0 otherwise.
int List(int argc, char** argv) {
    std::string path;
    std::vector<char32_t> codes;
    bool show = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        char32_t code = 0;
        if (arg == "--show") {
            show = true;
        } else if (path.empty()) {
            path = arg;
        } else if (ParseChar(arg, &code)) {
            codes.push_back(code);
        } else {
            std::fprintf(stderr, "fnt: '%s' is neither one character nor U+XXXX\n", arg.c_str());
            return 2;
        }
    }
    if (path.empty()) {
        PrintUsage(stderr);
        return 2;
    }
    const Signature signature = {"a font", FontFile::kMagic, sizeof(FontFile::kMagic)};
    std::vector<u8> bytes;
    if (!ReadInput("fnt", path, &bytes, &signature)) return 1;
    // The loop below indexes the offset table in `bytes` directly, so the table must be there in
    // full. The upper limit keeps the size from being truncated in the cast to unsigned.
    if (bytes.size() < FontFile::kRecordsOffset || bytes.size() > 0xFFFFFFFFu) {
        std::fprintf(stderr, "fnt: '%s' is cut off: %zu bytes, and the offset table alone takes %u\n",
                     path.c_str(), bytes.size(), FontFile::kRecordsOffset);
        return 1;
    }
    // The reader's line for each broken glyph is held back; one line sums them up.
    ReaderLog log;
    const Font font(bytes.data(), static_cast<unsigned>(bytes.size()));
    unsigned records = 0;
    unsigned broken = 0;
    unsigned compressed = 0;
    for (u32 code = 0; code < FontFile::kCodeCount; ++code) {
        // An offset of zero means that the code has no glyph. Build places its records behind the
        // table, so a real offset is not zero.
        if (FontFile::ReadU32(&bytes[FontFile::kOffsetTableOffset + code * 4]) == 0) continue;
        ++records;
        // The table names a record here, so a null pointer marks it as broken and not as absent.
        const u8* record = font.GetGlyphPtr(code);
        if (!record) {
            ++broken;
        } else if (FontFile::ReadGlyphHeader(record).compressedBytes) {
            ++compressed;
        }
    }
    std::printf("file      %s (%zu bytes)\n", path.c_str(), bytes.size());
    std::printf("header    %.4s version %u, rendered at %u px, %u glyphs\n",
                reinterpret_cast<const char*>(bytes.data()), FontFile::ReadU16(&bytes[4]),
                FontFile::ReadU16(&bytes[6]), FontFile::ReadU32(&bytes[8]));
    std::printf(
        "ascent    %d\ndescent   %d\nhash      %08X\nrecords   %u (%u compressed, %u outside the file)\n",
        font.Ascent(), font.Descent(), font.GetHash(), records, compressed, broken);

    // A character without a glyph turns the exit status to 1 but does not stop the listing of the
    // others.
    int status = 0;
    for (char32_t code : codes) {
        Font::GlyphInfo info;
        if (!font.GetGlyphInfo(info, code)) {
            std::printf("U+%04X    no glyph\n", static_cast<unsigned>(code));
            status = 1;
            continue;
        }
        const FontFile::GlyphHeader header = FontFile::ReadGlyphHeader(font.GetGlyphPtr(code));
        // The temporary string with the compressed size lives until printf has returned, so its
        // c_str() stays valid for the call. A compressed size of zero marks a bitmap stored as it
        // is.
        std::printf("U+%04X    bearing %d,%d box %ux%u advance %u bitmap %ux%u, %u bytes%s\n",
                    static_cast<unsigned>(code), info.bearingX, info.bearingY, info.width, info.height,
                    info.advance, info.bitmapWidth, info.bitmapHeight, info.bitsBytes,
                    header.compressedBytes
                        ? (", " + std::to_string(header.compressedBytes) + " compressed").c_str()
                        : "");
        if (show) ShowGlyph(font, info, code);
    }
    // Runs after the listing, so a damaged font still shows its header and glyphs before the
    // command returns 1.
    if (const std::string problem = CheckFont(font, bytes); !problem.empty()) {
        // stdout may be buffered; flushing it keeps the listing ahead of the message when both
        // streams go to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "fnt: %s\n", log.Explain("'" + path + "' is damaged: " + problem).c_str());
        return 1;
    }
    return status;
}

// Dispatches on argv[1]. Build and List get the arguments unshifted and therefore start reading at
// index 2. A missing or unknown subcommand prints the usage to stderr and returns 2.
int RunFnt(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "build") == 0) return Build(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0) return List(argc, argv);
    PrintUsage(stderr);
    return 2;
}

}  // namespace

RINTO_TOOL_COMMAND(fnt, "build and inspect .fnt bitmap fonts", RunFnt);

}  // namespace rinto::tool
