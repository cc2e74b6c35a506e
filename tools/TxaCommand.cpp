// rinto-tool txa: build, list and extract ".txa" texture atlases. list and extract read through
// the runtime's own atlas reader and pixel decoders.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FileChecks.h"
#include "ReaderLog.h"
#include "TXAWriter.h"
#include "ToolArgs.h"
#include "ToolCommand.h"
#include "ToolFiles.h"
#include "graphics/TXAFile.h"
#include "host/PngImage.h"

namespace rinto::tool {
namespace {

namespace fs = std::filesystem;

void PrintUsage(FILE* out) {
    std::fprintf(
        out,
        "usage: rinto-tool txa build OUT.txa [--palette auto|on|off] [--compress] PNG...\n"
        "       rinto-tool txa build OUT.txa [--palette auto|on|off] [--compress] --manifest FILE\n"
        "       rinto-tool txa list FILE.txa\n"
        "       rinto-tool txa extract FILE.txa DIR\n\n"
        "build    makes one sprite per PNG, named after the file without its extension; sprite\n"
        "         indices follow the order given. A manifest has one sprite per line, \"PNG [NAME]\",\n"
        "         with PNG relative to the manifest's folder; '#' starts a comment.\n"
        "         --palette auto (the default) uses 256-colour palettes when every sprite has at\n"
        "         most 256 colours, alpha included; --compress stores the pixels LZSS2-compressed\n"
        "list     prints index, name, width, height and encoding of each sprite, tab-separated\n"
        "extract  writes every sprite as an RGBA PNG named after it into DIR\n");
}

// One sprite to build. An empty name means that Build derives it from the PNG's file name.
struct Input {
    std::string png;
    std::string name;
};

// Appends one Input per manifest line, in line order, which later fixes the sprite indices. Prints
// its own message and returns false when the file cannot be read, a line has more than two words,
// or no sprite is named; `inputs` may then hold the lines before the bad one.
bool ReadManifest(const std::string& path, std::vector<Input>* inputs) {
    std::string problem = InputPathProblem(path);
    std::ifstream in(path);
    if (problem.empty() && !in) problem = "it does not open";
    if (!problem.empty()) {
        std::fprintf(stderr, "txa: cannot read the manifest '%s': %s\n", path.c_str(), problem.c_str());
        return false;
    }
    const fs::path folder = fs::path(path).parent_path();
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Without a '#', find returns npos and substr keeps the whole line. A '#' inside a path
        // cuts it as well: "a#1.png" becomes "a".
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        Input input;
        std::string extra;
        // Blank and comment-only lines have no first word and are skipped; `number` still
        // advances, so messages give the true line. Words end at white space, so neither a path
        // nor a name can contain a space.
        if (!(words >> input.png)) continue;
        words >> input.name;
        if (words >> extra) {
            std::fprintf(stderr, "txa: %s:%d: expected \"PNG [NAME]\"\n", path.c_str(), number);
            return false;
        }
        // Joining leaves an absolute path as it is. For the manifest "art/list.txt", "ok.png"
        // becomes "art/ok.png" while "/x/ok.png" stays.
        input.png = (folder / input.png).string();
        inputs->push_back(input);
    }
    // getline stops the loop both at the end of the file and on a read error; bad() singles out
    // the error, so a partly read manifest is not built.
    if (in.bad()) {
        std::fprintf(stderr, "txa: cannot read the manifest '%s'\n", path.c_str());
        return false;
    }
    if (inputs->empty()) {
        std::fprintf(stderr, "txa: the manifest '%s' names no sprite\n", path.c_str());
        return false;
    }
    return true;
}

// Goes through all arguments before it opens any input, so a usage error returns 2 early;
// unreadable or unsuitable input returns 1. The atlas is put together in memory, and OUT.txa is
// created or truncated only after every PNG has loaded and TXAWriter::Build has succeeded.
int Build(int argc, char** argv) {
    if (argc < 3) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string outPath = argv[2];
    TXAWriter::Options options;
    std::vector<Input> inputs;
    std::string manifest;
    // Options and PNG paths may be mixed in any order after OUT.txa. When an option is repeated,
    // the last value counts.
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--compress") {
            options.compress = true;
        } else if (arg == "--palette" || arg == "--manifest") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "txa: %s needs a value\n", arg.c_str());
                return 2;
            }
            // Steps over the value so that the loop does not take it for a PNG path.
            const std::string value = argv[++i];
            if (arg == "--manifest") {
                manifest = value;
            } else if (value == "auto") {
                options.palette = TXAWriter::Palette::Auto;
            } else if (value == "on") {
                options.palette = TXAWriter::Palette::On;
            } else if (value == "off") {
                options.palette = TXAWriter::Palette::Off;
            } else {
                std::fprintf(stderr, "txa: --palette takes auto, on or off, not '%s'\n", value.c_str());
                return 2;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "txa: unknown option '%s'\n", arg.c_str());
            return 2;
        } else {
            inputs.push_back({arg, ""});
        }
    }
    if (!manifest.empty() && !inputs.empty()) {
        std::fprintf(stderr, "txa: give either PNG files or --manifest, not both\n");
        return 2;
    }
    if (!manifest.empty() && !ReadManifest(manifest, &inputs)) return 1;
    // ReadManifest already refuses a manifest without sprites, so an empty list here means that
    // the command line named no input, which is a usage error.
    if (inputs.empty()) {
        std::fprintf(stderr, "txa: no sprites to build\n");
        return 2;
    }

    std::vector<TXAWriter::Sprite> sprites;
    for (const Input& input : inputs) {
        host::PngImage image;
        if (!LoadPngInput("txa", input.png, &image)) return 1;
        TXAWriter::Sprite sprite;
        // stem() drops the folder and the last extension: "art/ui.ok.png" gives "ui.ok". PNGs with
        // the same file name in different folders therefore get the same sprite name, which
        // TXAWriter::Build refuses; manifest names can keep them apart.
        sprite.name = input.name.empty() ? fs::path(input.png).stem().string() : input.name;
        sprite.width = static_cast<u32>(image.width);
        sprite.height = static_cast<u32>(image.height);
        sprite.rgba = std::move(image.rgba);
        sprites.push_back(std::move(sprite));
    }
    std::vector<u8> bytes;
    std::string error;
    if (!TXAWriter::Build(sprites, options, &bytes, &error)) {
        std::fprintf(stderr, "txa: %s\n", error.c_str());
        return 1;
    }
    if (WriteWholeFile(outPath, bytes) != FILE_OK) {
        std::fprintf(stderr, "txa: cannot write '%s'\n", outPath.c_str());
        return 1;
    }
    return 0;
}

// Reads the file into `bytes`, checks its signature and opens `file` on those bytes. Both belong
// to the caller, which holds them side by side while it uses the atlas.
bool OpenAtlas(const std::string& path, std::vector<u8>* bytes, TXAFile* file) {
    const Signature signature = {"an atlas", TXAFile::kMagic, sizeof(TXAFile::kMagic)};
    if (!ReadInput("txa", path, bytes, &signature)) return false;
    ReaderLog log;
    // Open takes a 32-bit size, so the limit is tested before the cast; otherwise a file of
    // 4294967306 bytes would be opened as one of 10.
    if (bytes->size() > 0xFFFFFFFFu || !file->Open(bytes->data(), static_cast<u32>(bytes->size()))) {
        PrintError("txa", "%s", log.Explain("'" + path + "' is not an atlas").c_str());
        return false;
    }
    return true;
}

// One line for an atlas whose table or pixels are broken; true when there is none.
bool ReportDamage(const std::string& path, const TXAFile& file) {
    ReaderLog log;
    const std::string problem = CheckAtlas(file);
    if (problem.empty()) return true;
    PrintError("txa", "%s", log.Explain("'" + path + "' is damaged: " + problem).c_str());
    return false;
}

// Index order, as callers number the sprites.
std::vector<TXAFile::Entry> ByIndex(const TXAFile& file) {
    std::vector<TXAFile::Entry> entries = file.GetEntries();
    // Sorts a copy of the table. Entries that share an index keep their table order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TXAFile::Entry& a, const TXAFile::Entry& b) { return a.index < b.index; });
    return entries;
}

// Prints the table before checking for damage, so a damaged atlas still shows its sprites, and the
// status of 1 tells scripts about it.
int List(int argc, char** argv) {
    if (argc != 3) {
        PrintUsage(stderr);
        return 2;
    }
    std::vector<u8> bytes;
    TXAFile file;
    if (!OpenAtlas(argv[2], &bytes, &file)) return 1;
    for (const TXAFile::Entry& entry : ByIndex(file)) {
        std::printf("%u\t%s\t%u\t%u\t%s%s\n", entry.index, entry.name, entry.width, entry.height,
                    file.IsPalette() ? "palette" : "direct", entry.compressedBytes != 0 ? "+lzss2" : "");
    }
    // Standard output may be buffered when redirected; flushing it puts the rows ahead of the
    // damage line on standard error.
    std::fflush(stdout);
    return ReportDamage(argv[2], file) ? 0 : 1;
}

// A name from a downloaded file must not leave the output folder.
bool IsPlainName(const char* name) {
    // Only the whole names "." and ".." are refused, so "a..b" passes. Both kinds of slash are
    // refused on every platform.
    return name[0] != '\0' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
           std::strpbrk(name, "/\\") == nullptr;
}

// Unlike List, checks for damage first and writes nothing if it finds any. After that, a sprite
// that fails is reported and skipped while the others are still written, and `status` keeps the 1.
int Extract(int argc, char** argv) {
    if (argc != 4) {
        PrintUsage(stderr);
        return 2;
    }
    std::vector<u8> bytes;
    TXAFile file;
    if (!OpenAtlas(argv[2], &bytes, &file) || !ReportDamage(argv[2], file)) return 1;
    const fs::path folder = argv[3];
    std::error_code code;
    // The error_code overload does not throw, and a folder that already exists is no error.
    fs::create_directories(folder, code);
    int status = 0;
    // Both buffers live outside the loop so that their storage can be reused from one sprite to
    // the next.
    std::vector<u8> scratch;
    std::vector<u8> bgra;
    for (const TXAFile::Entry& entry : ByIndex(file)) {
        if (!IsPlainName(entry.name)) {
            std::fprintf(stderr, "txa: sprite %u: '%s' is not usable as a file name\n", entry.index,
                         entry.name);
            status = 1;
            continue;
        }
        if (!file.Decode(entry, scratch, bgra)) {
            std::fprintf(stderr, "txa: sprite '%s' is broken\n", entry.name);
            status = 1;
            continue;
        }
        host::PngImage image;
        image.width = static_cast<int>(entry.width);
        image.height = static_cast<int>(entry.height);
        image.rgba.resize(bgra.size());
        // Decode delivers B, G, R, A and the PNG takes R, G, B, A, so the first and third bytes
        // swap: 10 20 30 255 becomes 30 20 10 255. Writing the bound as i + 3 avoids an unsigned
        // wrap when the buffer is empty.
        for (size_t i = 0; i + 3 < bgra.size(); i += 4) {
            image.rgba[i] = bgra[i + 2];
            image.rgba[i + 1] = bgra[i + 1];
            image.rgba[i + 2] = bgra[i];
            image.rgba[i + 3] = bgra[i + 3];
        }
        // Appends ".png" to the name instead of replacing an extension, so "ui.ok" becomes
        // "ui.ok.png".
        const std::string out = (folder / (std::string(entry.name) + ".png")).string();
        if (!image.Save(out)) {
            std::fprintf(stderr, "txa: cannot write '%s'\n", out.c_str());
            status = 1;
        }
    }
    return status;
}

// Hands argc and argv on unchanged, so in each action argv[1] is still the verb and its own
// arguments start at argv[2].
int RunTxa(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string verb = argv[1];
    if (IsHelpOption(verb)) {
        PrintUsage(stdout);
        return 0;
    }
    if (verb == "build") return Build(argc, argv);
    if (verb == "list") return List(argc, argv);
    if (verb == "extract") return Extract(argc, argv);
    std::fprintf(stderr, "txa: unknown action '%s'\n", verb.c_str());
    PrintUsage(stderr);
    return 2;
}

}  // namespace

// The bare word txa becomes both the command's name and part of a variable's name, so it has to
// consist of identifier characters.
RINTO_TOOL_COMMAND(txa, "build, list and extract .txa texture atlases", RunTxa);

}  // namespace rinto::tool
