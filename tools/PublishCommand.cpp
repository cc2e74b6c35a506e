// rinto-tool publish: lays out a content server tree from built archives.
//
//   OUT_DIR/release/resources.xml   the list the game fetches (base URL .../release/)
//   OUT_DIR/release/NAME.rom        every archive of ASSET_DIR
//   OUT_DIR/release/resN/NAME.rom   an archive whose name ends in "-res", once per resolution
//                                   level N (0, 1, 2), listed as "res*/NAME.rom"
//   OUT_DIR/test/...                the same for test builds
//
// Publishing again keeps the version of every archive whose bytes did not change, so devices
// fetch only what is new. Archives are in place before the list that names them.

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "ToolArgs.h"
#include "ToolCommand.h"
#include "ToolFiles.h"
#include "base/SHA256.h"
#include "delivery/LocalFiles.h"
#include "delivery/ServerFiles.h"

namespace rinto::tool {
namespace {

namespace fs = std::filesystem;

// ServedPaths builds the level as a single digit from '0', so this cannot go above 10. The usage
// text names res0/ to res2/ and has to change along with it.
constexpr int kLevels = 3;
// Both trees receive the same archives and the same list. The first one is also where RunPublish
// reads the previous versions from.
const char* const kTrees[] = {"release", "test"};

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: rinto-tool publish ASSET_DIR OUT_DIR [--version N] [--required VERSION]\n\n"
                 "Lays out a content server tree in OUT_DIR (release/ and test/, each with resources.xml\n"
                 "naming every .rom archive of ASSET_DIR with its version, size and SHA-256). An archive\n"
                 "whose name ends in -res is published once per resolution level, as res0/ to res2/.\n"
                 "Publishing into an existing tree keeps the version of unchanged archives.\n"
                 "--version N          version of new and changed archives (default: one above the\n"
                 "                     previous version, 1 for a new archive)\n"
                 "--required VERSION   lowest application version that may use the content (default: as\n"
                 "                     before, else 0)\n");
}

struct Archive {
    std::string target;  // file name in the caches directory
    std::string name;    // path under the base URL, '*' for the level
    // Stays 0 in entries that come from ReadPrevious, which does not read the size back.
    u64 sizeBytes = 0;
    std::string sha256;
    u32 version = 0;
};

// What an earlier publish left behind. Both members are empty when there was no readable list, and
// every archive then counts as new.
struct Previous {
    std::string required;
    std::map<std::string, Archive> byTarget;
};

// Accepts digits and dots with a digit at both ends: "1.2.0" passes, while "", ".5", "1." and
// "1.0b" do not. The empty test comes first because front() and back() need at least one
// character.
bool IsVersionText(const std::string& text) {
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// A list that is missing or does not parse gives an empty result without a message, so a first
// publish needs no special case. Entries lacking a name or target are skipped, and of two entries
// with the same target the later one wins.
Previous ReadPrevious(const fs::path& list) {
    Previous previous;
    tinyxml2::XMLDocument document;
    if (document.LoadFile(list.c_str()) != tinyxml2::XML_SUCCESS || !document.RootElement()) return previous;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (const char* required = root->Attribute("required")) previous.required = required;
    for (const tinyxml2::XMLElement* file = root->FirstChildElement("file"); file;
         file = file->NextSiblingElement("file")) {
        const char* name = file->Attribute("name");
        const char* target = file->Attribute("target");
        if (!name || !target) continue;
        Archive archive;
        archive.name = name;
        archive.target = target;
        archive.version = file->UnsignedAttribute("version", 0);
        // Without this attribute the hash stays empty, which matches no real digest, so the
        // archive is treated as changed.
        if (const char* sha256 = file->Attribute("sha256")) archive.sha256 = sha256;
        previous.byTarget[archive.target] = archive;
    }
    return previous;
}

// The paths under a tree where the archive is served: one, or one per level.
std::vector<std::string> ServedPaths(const std::string& name) {
    if (name.find('*') == std::string::npos) return {name};
    std::vector<std::string> paths;
    for (int level = 0; level < kLevels; ++level) {
        std::string path = name;
        std::replace(path.begin(), path.end(), '*', char('0' + level));
        paths.push_back(path);
    }
    return paths;
}

// Copies (or links, for a second name of the same bytes) through a temporary name, so a server
// running meanwhile never serves half a file.
bool PlaceFile(const fs::path& source, const fs::path& destination, bool link) {
    std::error_code ec;
    // An error here is not reported on its own: if the directory really is missing, the copy below
    // fails and its error is the one shown.
    fs::create_directories(destination.parent_path(), ec);
    fs::path temp = destination;
    temp += ".tmp";
    // A temporary file left by an interrupted run would make create_hard_link fail, since it does
    // not replace an existing name.
    fs::remove(temp, ec);
    ec.clear();
    if (link) fs::create_hard_link(source, temp, ec);
    // Where the file system offers no hard links, the second name becomes a full copy instead.
    if (!link || ec) {
        ec.clear();
        fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec);
    }
    // The temporary file lies beside the destination, so the rename stays on one file system.
    // Replacing the name instead of writing into the old file also matters for linked levels:
    // writing in place would change the bytes under every other name of that file.
    if (!ec) fs::rename(temp, destination, ec);
    if (ec) {
        // Printed before the cleanup, because remove() overwrites `ec` and the reason would be
        // lost.
        std::fprintf(stderr, "publish: cannot write '%s': %s\n", destination.c_str(), ec.message().c_str());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Entries keep the order of `archives`, so the same input gives the same text. The elements belong
// to the document, and the result is copied out of the printer before both go away.
std::string ListText(const std::vector<Archive>& archives, const std::string& required) {
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    tinyxml2::XMLElement* root = document.NewElement("resources");
    root->SetAttribute("required", required.c_str());
    document.InsertEndChild(root);
    for (const Archive& archive : archives) {
        tinyxml2::XMLElement* file = document.NewElement("file");
        file->SetAttribute("name", archive.name.c_str());
        file->SetAttribute("target", archive.target.c_str());
        file->SetAttribute("version", archive.version);
        file->SetAttribute("size", std::to_string(archive.sizeBytes).c_str());
        file->SetAttribute("sha256", archive.sha256.c_str());
        root->InsertEndChild(file);
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return printer.CStr();
}

// False means that the caller should stop and return `status`: 0 after --help, 2 after a usage
// error. Options may stand before, between or after the two directories, and a repeated option
// takes its last value. `version` and `required` keep the caller's values when their options are
// absent.
bool ParseArguments(int argc, char** argv, std::vector<std::string>& positional, long& version,
                    std::string& required, int& status) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (IsHelpOption(arg)) {
            PrintUsage(stdout);
            status = 0;
            return false;
        }
        if (arg == "--version" || arg == "--required") {
            if (i + 1 == argc) {
                std::fprintf(stderr, "publish: %s needs a value\n", arg.c_str());
                status = 2;
                return false;
            }
            // The next argument is taken as the value whatever it looks like, so "--version
            // --required" fails as a bad number rather than as a missing value.
            const std::string value = argv[++i];
            if (arg == "--required") {
                if (!IsVersionText(value)) {
                    std::fprintf(stderr, "publish: --required wants a version such as 1.2.0, not '%s'\n",
                                 value.c_str());
                    status = 2;
                    return false;
                }
                required = value;
                continue;
            }
            char* end = nullptr;
            version = std::strtol(value.c_str(), &end, 10);
            // "12a" parses as 12 but leaves `end` at the 'a' and is refused. 0 is refused too,
            // since RunPublish reads it as "no --version given".
            if (value.empty() || *end != '\0' || version < 1 || version > 0x7FFFFFFF) {
                std::fprintf(stderr, "publish: --version must be a whole number from 1 to 2147483647\n");
                status = 2;
                return false;
            }
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "publish: unknown option '%s'\n", arg.c_str());
            status = 2;
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        PrintUsage(stderr);
        status = 2;
        return false;
    }
    return true;
}

// Checks and hashes all the archives before anything is written, so an unusable name or unreadable
// archive leaves the existing tree untouched. Returns 0 on success, 1 when files cannot be used or
// written, and 2 for wrong arguments.
int RunPublish(int argc, char** argv) {
    std::vector<std::string> positional;
    long version = 0;
    std::string required;
    int status = 0;
    if (!ParseArguments(argc, argv, positional, version, required, status)) return status;
    const fs::path assets = positional[0];
    const fs::path out = positional[1];

    std::error_code ec;
    std::vector<fs::path> sources;
    // Looks at the top level of the directory alone; archives in subdirectories are not published.
    for (const fs::directory_entry& entry : fs::directory_iterator(assets, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".rom") sources.push_back(entry.path());
    }
    if (ec) {
        std::fprintf(stderr, "publish: cannot read '%s': %s\n", assets.c_str(), ec.message().c_str());
        return 1;
    }
    if (sources.empty()) {
        std::fprintf(stderr, "publish: '%s' holds no .rom archive\n", assets.c_str());
        return 1;
    }
    // Directory order is unspecified, so sorting keeps the list stable between runs. `archives` is
    // filled in this same order, and the copying below pairs archives[i] with sources[i].
    std::sort(sources.begin(), sources.end());

    const Previous previous = ReadPrevious(out / kTrees[0] / LocalFiles::kListName);
    // The command line wins, then the value of the previous list, then "0".
    if (required.empty()) required = previous.required.empty() ? "0" : previous.required;
    std::vector<Archive> archives;
    for (const fs::path& source : sources) {
        Archive archive;
        archive.target = source.filename().string();
        if (!ServerFiles::IsSafeTarget(archive.target)) {
            std::fprintf(stderr, "publish: '%s' cannot be installed under that name\n",
                         archive.target.c_str());
            return 1;
        }
        const bool perLevel =
            source.stem().string().size() > 4 &&
            source.stem().string().compare(source.stem().string().size() - 4, 4, "-res") == 0;
        archive.name = perLevel ? "res*/" + archive.target : archive.target;
        SHA256::Digest digest;
        if (!SHA256::OfFile(source.string(), digest)) {
            std::fprintf(stderr, "publish: cannot read '%s'\n", source.c_str());
            return 1;
        }
        archive.sha256 = SHA256::ToHex(digest);
        archive.sizeBytes = fs::file_size(source, ec);
        auto before = previous.byTarget.find(archive.target);
        // If the previous version was 4, unchanged bytes keep 4 even when --version 9 is given.
        // Changed bytes get 9 with that option and 5 without it.
        if (before != previous.byTarget.end() && before->second.sha256 == archive.sha256) {
            archive.version = before->second.version;
        } else if (version > 0) {
            archive.version = u32(version);
        } else {
            archive.version = before != previous.byTarget.end() ? before->second.version + 1 : 1;
        }
        archives.push_back(archive);
    }

    const std::string list = ListText(archives, required);
    // Within a tree the order matters: new archives first, then the list that names them, then
    // removal of what is no longer listed. A client reading either list during the run finds the
    // files it names.
    for (const char* tree : kTrees) {
        for (size_t i = 0; i < archives.size(); ++i) {
            const std::vector<std::string> paths = ServedPaths(archives[i].name);
            for (size_t p = 0; p < paths.size(); ++p) {
                const fs::path destination = out / tree / paths[p];
                // Level 0 is copied from ASSET_DIR, and the other levels link to that fresh copy
                // in the same tree, so all levels share their bytes.
                if (!PlaceFile(p == 0 ? sources[i] : out / tree / paths[0], destination, p > 0)) return 1;
            }
        }
        const fs::path listPath = out / tree / LocalFiles::kListName;
        const fs::path temp = listPath.string() + ".tmp";
        if (!ReportFileResult("publish", WriteWholeFile(temp.string(), list.data(), list.size()),
                              temp.string())) {
            return 1;
        }
        // Swaps the complete list in under its final name, so no reader sees it half written.
        fs::rename(temp, listPath, ec);
        if (ec) {
            std::fprintf(stderr, "publish: cannot write '%s': %s\n", listPath.c_str(), ec.message().c_str());
            return 1;
        }
        // What the old list served and the new one does not, once nothing names it any more.
        for (const auto& [target, old] : previous.byTarget) {
            // Compares the listed name, with its '*', so one match keeps the files of all levels.
            const bool kept = std::any_of(archives.begin(), archives.end(),
                                          [&](const Archive& archive) { return archive.name == old.name; });
            // The old name was read back from a file on disk and is about to be used for deleting,
            // so one that fails the name check is left alone.
            if (kept || !ServerFiles::IsSafeName(old.name)) continue;
            // A file that is already gone is no error, and one that cannot be removed does not
            // fail the publish, as the new list no longer mentions it.
            for (const std::string& path : ServedPaths(old.name)) fs::remove(out / tree / path, ec);
        }
    }
    for (const Archive& archive : archives) {
        std::printf("%s\tversion %u\t%llu bytes\t%s\n", archive.name.c_str(), unsigned(archive.version),
                    static_cast<unsigned long long>(archive.sizeBytes), archive.sha256.c_str());
    }
    std::printf("published %zu archives to %s (release/ and test/)\n", archives.size(), out.c_str());
    return 0;
}

}  // namespace

RINTO_TOOL_COMMAND(publish, "lay out a content server tree from built archives", RunPublish);

}  // namespace rinto::tool
