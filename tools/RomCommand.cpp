// rinto-tool rom: build, list, cat and extract ROM2 archives, and say which installed archive
// serves a path. list, cat and which read through the runtime's own mount table, lookup and
// reader thread.

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "RomWriter.h"
#include "ToolCommand.h"
#include "ToolFiles.h"
#include "base/SJIS.h"
#include "base/UTF.h"
#include "storage/Archive.h"
#include "storage/File.h"
#include "storage/Mount.h"
#include "storage/RomFormat.h"

namespace rinto::tool {
namespace {

namespace fs = std::filesystem;

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: rinto-tool rom build OUT.rom DIR [--unit N]\n"
                 "       rinto-tool rom list ARCHIVE.rom\n"
                 "       rinto-tool rom cat ARCHIVE.rom PATH\n"
                 "       rinto-tool rom extract ARCHIVE.rom DIR\n"
                 "       rinto-tool rom which CACHES_DIR PATH\n\n"
                 "build   packs every file under DIR (names stored in Shift-JIS, ASCII in lower case);\n"
                 "        file data is aligned to N bytes (default %u)\n"
                 "list    prints each file's path and size in bytes, separated by a tab\n"
                 "cat     writes the bytes of the file at PATH (\"/bg/a.pic\") to standard output\n"
                 "extract writes every file under DIR\n"
                 "which   mounts the game's archives from CACHES_DIR as the game does and names the one\n"
                 "        that serves PATH (a patch archive overrides the base data)\n",
                 RomWriter::kDefaultUnitBytes);
}

// Archive names are Shift-JIS and the terminal and disk get UTF-8; the conversion goes through
// UTF-16.
std::string ToUTF8Name(const std::string& sjis) {
    return UTF::ToUTF8(SJIS::ToUTF16(sjis));
}

// Mounts one archive file through the runtime's mount table for the life of the object.
class MountedArchive {
public:
    MountedArchive() { File::Initialize(); }
    ~MountedArchive() { File::Finalize(); }
    MountedArchive(const MountedArchive&) = delete;
    MountedArchive& operator=(const MountedArchive&) = delete;

    // Reports its own errors, so callers just return 1 on false. The tests run from general to
    // specific: file name, signature, index, then the extent of each entry.
    bool Mount(const std::string& path) {
        const fs::path file(path);
        if (file.extension() != ".rom") {
            std::fprintf(stderr, "rom: '%s': the archive's name must end in .rom\n", path.c_str());
            return false;
        }
        // Checked before mounting, so a file of another kind is named as such and not called a
        // damaged archive below.
        const Signature signature = {"a ROM2 archive", rom::kMagic, sizeof(rom::kMagic)};
        if (!CheckInputFile("rom", path, signature)) return false;
        std::string directory = file.parent_path().string();
        if (!directory.empty()) directory += "/";
        // The mount table takes a name without extension and a directory ending in '/', so
        // "data/base.rom" is split into "base" and "data/". A bare file name gives an empty
        // directory.
        File::MountArchives({{file.stem().string(), 0}}, directory);
        // Success is judged by whether the archive turns up in the mount table. With the signature
        // already confirmed, its absence is put down to a header or index that is cut short.
        for (const File::ArchiveInfo& info : File::GetMountTable()) {
            if (info.name == file.stem().string()) archive_ = info.archive;
        }
        if (!archive_) {
            std::fprintf(stderr, "rom: '%s' is cut off: it ends inside its header or index\n", path.c_str());
            return false;
        }
        return CheckEntriesFit(path);
    }

    // Valid only after Mount has returned true; before that the pointer may be null.
    const File::Archive& Archive() const { return *archive_; }

private:
    // The reader would hand out the part of an entry that the file still holds; an archive cut
    // short is refused as a whole instead.
    bool CheckEntriesFit(const std::string& path) const {
        std::error_code ec;
        const uintmax_t fileBytes = fs::file_size(path, ec);
        if (ec) {
            std::fprintf(stderr, "rom: cannot read '%s': %s\n", path.c_str(), ec.message().c_str());
            return false;
        }
        size_t files = 0;
        size_t beyond = 0;
        archive_->Walk([&](const File::Archive::WalkItem& item) {
            if (item.directory) return;
            ++files;
            // An entry may end exactly at the end of the file: in 4096 bytes, one at offset 2048
            // with 2048 bytes fits, and one with 2049 does not.
            if (item.entry.offsetBytes + item.entry.sizeBytes > fileBytes) ++beyond;
        });
        // An archive without files passes as well, since nothing in it can lie beyond the end.
        if (beyond == 0) return true;
        std::fprintf(stderr, "rom: '%s' is cut off: %zu of %zu files end beyond its %ju bytes\n",
                     path.c_str(), beyond, files, fileBytes);
        return false;
    }

    std::shared_ptr<File::Archive> archive_;
};

// Returns 2 for wrong arguments and 1 when the tree cannot be packed. --unit may stand anywhere
// among the arguments, and its last value counts.
int RunBuild(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    u32 unitBytes = RomWriter::kDefaultUnitBytes;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--unit") {
            if (i + 1 == args.size()) {
                std::fprintf(stderr, "rom build: --unit needs a value\n");
                return 2;
            }
            char* end = nullptr;
            const unsigned long value = std::strtoul(args[++i].c_str(), &end, 10);
            // "512x" stops at the 'x' and is refused; an empty value parses as 0 and is refused by
            // the second test.
            if (*end != '\0' || value == 0 || value > (1ul << 30)) {
                std::fprintf(stderr, "rom build: --unit must be a number from 1 to 1073741824\n");
                return 2;
            }
            unitBytes = u32(value);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string& out = positional[0];
    const std::string& directory = positional[1];
    std::error_code ec;
    // Resolves links and ".." in both paths, so that two spellings of one place compare equal. The
    // weak form is needed because the output file need not exist yet.
    const fs::path root = fs::weakly_canonical(directory, ec);
    const fs::path target = fs::weakly_canonical(out, ec);
    // Compares whole path components: "/a/b" contains "/a/b/out.rom" but not "/a/bc.rom", which a
    // plain text prefix would match. An archive inside its own source tree could end up being
    // packed into itself.
    const auto mismatch = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    // A root that could not be resolved is empty and would count as a prefix of everything, hence
    // the first test.
    if (!root.empty() && mismatch.first == root.end()) {
        std::fprintf(stderr, "rom build: the archive '%s' must not be inside '%s'\n", out.c_str(),
                     directory.c_str());
        return 1;
    }

    // An archive of nothing mounts and serves no file: most likely the wrong folder was named.
    bool anyFile = false;
    for (auto it = fs::recursive_directory_iterator(directory, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Stops at the first entry that is not a directory, so a large tree is not walked in full
        // just for this check.
        if (!it->is_directory(ec)) {
            anyFile = true;
            break;
        }
    }
    // A path that is no directory passes through here and goes on to AddTree.
    if (!anyFile && fs::is_directory(directory, ec)) {
        std::fprintf(stderr, "rom build: '%s' holds no file to pack\n", directory.c_str());
        return 1;
    }

    RomWriter writer;
    std::string error;
    if (!writer.AddTree(directory, error) || !writer.Write(out, unitBytes, error)) {
        std::fprintf(stderr, "rom build: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Prints what can be read even when the index is damaged, and reports the damage through the exit
// code.
int RunList(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        PrintUsage(stderr);
        return 2;
    }
    MountedArchive mounted;
    if (!mounted.Mount(args[0])) return 1;
    const bool complete = mounted.Archive().Walk([](const File::Archive::WalkItem& item) {
        // Directories are left out, so an empty one does not appear in the listing.
        if (!item.directory) {
            std::printf("%s\t%u\n", ToUTF8Name(item.path).c_str(), unsigned(item.entry.sizeBytes));
        }
    });
    // Standard output is buffered and standard error is not; flushing here keeps the entries ahead
    // of the message when both go to the same place.
    std::fflush(stdout);
    if (!complete) {
        std::fprintf(stderr, "rom list: '%s': the index is damaged; some entries were skipped\n",
                     args[0].c_str());
        return 1;
    }
    return 0;
}

// Reads through the runtime's file handle in bounded pieces, so memory use does not grow with the
// size of the entry.
int RunCat(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        PrintUsage(stderr);
        return 2;
    }
    MountedArchive mounted;
    if (!mounted.Mount(args[0])) return 1;
    File::HandleRef handle(args[1].c_str(), false);
    if (!handle.IsOpen()) {
        std::fprintf(stderr, "rom cat: '%s' is not in '%s'\n", args[1].c_str(), args[0].c_str());
        return 1;
    }
    const u32 size = handle.Size();
    // An entry of 0 bytes gets an empty buffer and skips the loop, which leaves nothing written
    // and exit code 0.
    std::vector<u8> chunk(std::min<u32>(size, 4 * File::kSliceBytes));
    u32 done = 0;
    while (done < size) {
        const u32 want = std::min<u32>(size - done, u32(chunk.size()));
        u32 got = 0;
        // `want` never exceeds what is left of the entry, so fewer bytes than asked for means that
        // the data is missing. What did arrive is still written before the error.
        if (handle.ReadSync(chunk.data(), want, got) != File::WAIT_DONE || got != want) {
            std::fwrite(chunk.data(), 1, got, stdout);
            std::fflush(stdout);
            std::fprintf(stderr, "rom cat: '%s': the archive file ends inside the entry (%u of %u bytes)\n",
                         args[1].c_str(), unsigned(done + got), unsigned(size));
            return 1;
        }
        if (std::fwrite(chunk.data(), 1, got, stdout) != got) {
            std::fprintf(stderr, "rom cat: cannot write to standard output\n");
            return 1;
        }
        done += got;
    }
    std::fflush(stdout);
    return 0;
}

// A name from the archive as one component on disk, or empty when it cannot be one safely.
std::string DiskName(const std::string& sjisName) {
    const std::string name = ToUTF8Name(sjisName);
    // "." and ".." would point at the directory itself or its parent instead of a new entry.
    if (name.empty() || name == "." || name == "..") return {};
    // The test runs on the UTF-8 form because the second byte of a Shift-JIS character can be
    // 0x5C, the code of '\\'; on the raw bytes, good names would be refused. The bytes of a
    // non-ASCII character in UTF-8 are all 0x80 or above. They must be read as unsigned, or they
    // would be negative and fall under 0x20.
    for (unsigned char c : name) {
        if (c < 0x20 || c == '/' || c == '\\' || c == 0x7F) return {};
    }
    return name;
}

// Takes the entries from the mounted index but reads their bytes straight from the archive file at
// the recorded offsets. A bad entry is reported and counted and the rest are still extracted; any
// failure makes the exit code 1.
int RunExtract(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        PrintUsage(stderr);
        return 2;
    }
    MountedArchive mounted;
    if (!mounted.Mount(args[0])) return 1;
    const File::Archive& archive = mounted.Archive();

    std::error_code ec;
    fs::create_directories(args[1], ec);
    if (!fs::is_directory(args[1], ec)) {
        std::fprintf(stderr, "rom extract: cannot create '%s'\n", args[1].c_str());
        return 1;
    }
    std::FILE* in = std::fopen(archive.Path().c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "rom extract: cannot open '%s'\n", archive.Path().c_str());
        return 1;
    }

    // Every directory written to is DIR or one made here from a checked name, never a link, so
    // no name can lead outside DIR.
    std::map<std::string, fs::path> directories{{"", fs::path(args[1])}};
    // Every path handed out in this run. Two archive names that lead to the same disk path would
    // otherwise overwrite each other silently.
    std::set<std::string> written;
    int failures = 0;
    std::vector<u8> chunk(File::kSliceBytes);
    // Relies on a directory being visited before its contents, because an item is placed by
    // looking up its parent in `directories`.
    const bool complete = archive.Walk([&](const File::Archive::WalkItem& item) {
        // "/bg/a.pic" splits into the parent "/bg" and the name "a.pic", while "/bg" itself has
        // the parent "", which is DIR. Searching bytes is sound here, as '/' does not occur as the
        // second byte of a Shift-JIS character.
        const size_t slash = item.path.rfind('/');
        const std::string parent = item.path.substr(0, slash);
        const std::string name = DiskName(item.path.substr(slash + 1));
        const auto dir = directories.find(parent);
        if (dir == directories.end()) return;  // its directory was refused; already reported
        const std::string shown = ToUTF8Name(item.path);
        if (name.empty()) {
            std::fprintf(stderr, "rom extract: skipping '%s': the name cannot be used on disk\n",
                         shown.c_str());
            ++failures;
            return;
        }
        const fs::path target = dir->second / name;
        // The insert comes first, so a path counts as used even if creating it fails later. An
        // existing link is refused because writing would follow it; an ordinary file from an
        // earlier run is overwritten.
        if (!written.insert(target.string()).second || fs::is_symlink(target, ec)) {
            std::fprintf(stderr, "rom extract: skipping '%s': '%s' is taken\n", shown.c_str(),
                         target.c_str());
            ++failures;
            return;
        }
        if (item.directory) {
            fs::create_directory(target, ec);
            // Asks whether the directory is there, not whether it was created, so extracting again
            // over an existing tree works.
            if (!fs::is_directory(target, ec)) {
                std::fprintf(stderr, "rom extract: cannot create '%s'\n", target.c_str());
                ++failures;
                return;
            }
            // Keyed by the path as the archive spells it, since that is what the children's parent
            // part is compared with. A directory that failed above never gets here, and so its
            // contents are skipped.
            directories[item.path] = target;
            return;
        }
        std::FILE* out = std::fopen(target.c_str(), "wb");
        if (!out) {
            std::fprintf(stderr, "rom extract: cannot create '%s'\n", target.c_str());
            ++failures;
            return;
        }
        u64 done = 0;
        // All entries share the one input handle, so each must seek to its own start.
        bool ok = fseeko(in, off_t(item.entry.offsetBytes), SEEK_SET) == 0;
        while (ok && done < item.entry.sizeBytes) {
            const size_t want = size_t(std::min<u64>(item.entry.sizeBytes - done, chunk.size()));
            const size_t got = std::fread(chunk.data(), 1, want, in);
            // A short read still writes the bytes that came and then ends the loop, so a failed
            // entry leaves a partial file behind.
            ok = std::fwrite(chunk.data(), 1, got, out) == got && got == want;
            done += got;
        }
        // Buffered bytes may reach the disk only at this point, so a full disk can first show up
        // when closing.
        if (std::fclose(out) != 0) ok = false;
        if (!ok) {
            std::fprintf(stderr, "rom extract: '%s': only %llu of %u bytes could be read or written\n",
                         shown.c_str(), static_cast<unsigned long long>(done),
                         unsigned(item.entry.sizeBytes));
            ++failures;
        }
    });
    std::fclose(in);
    if (!complete) {
        std::fprintf(stderr, "rom extract: '%s': the index is damaged; some entries were skipped\n",
                     args[0].c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}

// Uses the game's own mounting instead of MountedArchive, because the answer depends on all the
// archives together and on which overrides which.
int RunWhich(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        PrintUsage(stderr);
        return 2;
    }
    std::string directory = args[0];
    // The directory is used as a text prefix for archive names and needs its '/'. An empty one
    // stays empty, as adding '/' would turn it into the root.
    if (!directory.empty() && directory.back() != '/') directory += '/';
    File::Initialize();
    MountAll(directory);
    // Kept as a string of its own, so it can still be printed after the mount table has been shut
    // down.
    const std::string archive = WhichArchive(args[1].c_str());
    File::Finalize();
    if (archive.empty()) {
        std::fprintf(stderr, "rom which: no archive in '%s' holds '%s'\n", args[0].c_str(), args[1].c_str());
        return 1;
    }
    std::printf("%s\t%s.rom\n", args[1].c_str(), archive.c_str());
    return 0;
}

// Help that was asked for goes to standard output with 0; a missing action prints the same text to
// standard error with 2.
int RunRom(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string action = argv[1];
    // The actions get just what follows their name, so args[0] is the first real argument. With
    // nothing after the action the range is empty and the count check of each action answers with
    // the usage.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (action == "build") return RunBuild(args);
    if (action == "list") return RunList(args);
    if (action == "cat") return RunCat(args);
    if (action == "extract") return RunExtract(args);
    if (action == "which") return RunWhich(args);
    std::fprintf(stderr, "rom: unknown action '%s'\n", action.c_str());
    PrintUsage(stderr);
    return 2;
}

}  // namespace

RINTO_TOOL_COMMAND(rom, "build, list, cat, extract and find in .rom archives", RunRom);

}  // namespace rinto::tool
