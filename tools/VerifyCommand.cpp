// rinto-tool verify: checks an installation in a caches directory against its local list: every
// listed archive must be there at its recorded size and, where a digest was recorded at install,
// with that SHA-256.

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "ToolArgs.h"
#include "ToolCommand.h"
#include "base/SHA256.h"
#include "delivery/LocalFiles.h"
#include "delivery/ServerFiles.h"

namespace rinto::tool {
namespace {

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: rinto-tool verify CACHES_DIR\n\n"
                 "Checks every archive the local list (CACHES_DIR/resources.xml) names: present, of the\n"
                 "recorded size, and of the SHA-256 recorded at install (resources.sha256). One line per\n"
                 "archive; the status is 1 when any is missing or damaged, or there is no list.\n");
}

// Takes each listed archive through its tests from cheap to costly: name, presence, size, then
// digest. The first failed test prints the archive's row and ends its checks, so a file of the
// wrong size is never hashed.
int RunVerify(int argc, char** argv) {
    if (argc == 2 && IsHelpOption(argv[1])) {
        PrintUsage(stdout);
        return 0;
    }
    if (argc != 2) {
        PrintUsage(stderr);
        return 2;
    }
    std::string directory = argv[1];
    // The paths below are made by plain concatenation, so "caches" needs its slash. An empty
    // argument stays empty, since a slash would turn it into the root folder.
    if (!directory.empty() && directory.back() != '/') directory += '/';
    const std::string listPath = directory + LocalFiles::kListName;
    struct stat info;
    // Tested before the list is read, so that a missing list gets its own message and status 1.
    if (::stat(listPath.c_str(), &info) != 0) {
        std::fprintf(stderr, "verify: no %s in '%s': nothing is installed, or an installation was cut off\n",
                     LocalFiles::kListName, argv[1]);
        return 1;
    }
    const LocalFiles local = LocalFiles::Read(listPath, directory + LocalFiles::kDigestsName);
    int problems = 0;
    int checked = 0;
    for (const LocalFiles::Entry& entry : local.files) {
        const char* name = entry.name.c_str();
        // The name is appended to the directory below, so it has to pass before any path is made
        // from it.
        if (!ServerFiles::IsSafeTarget(entry.name)) {
            std::printf("refused\t%s\tnot a plain file name\n", name);
            ++problems;
            continue;
        }
        const std::string path = directory + entry.name;
        // Something other than a regular file, such as a folder with the archive's name, counts as
        // missing.
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            std::printf("missing\t%s\n", name);
            ++problems;
            continue;
        }
        // The file's size is compared at 64 bits; cut to 32, a file of 4294967396 bytes would pass
        // for one of 100.
        if (u64(info.st_size) != entry.size) {
            std::printf("size\t%s\t%llu bytes, the list says %u\n", name,
                        static_cast<unsigned long long>(info.st_size), unsigned(entry.size));
            ++problems;
            continue;
        }
        const auto digest = local.digests.find(entry.name);
        // With no digest on record, presence and size are all there is to check, and the archive
        // counts as ok.
        if (digest == local.digests.end()) {
            std::printf("ok\t%s\tversion %u, %u bytes (no digest recorded)\n", name, unsigned(entry.version),
                        unsigned(entry.size));
            ++checked;
            continue;
        }
        SHA256::Digest actual;
        // A file that cannot be read gets its own row, apart from one whose content differs.
        // Digests are compared as hex text.
        if (!SHA256::OfFile(path, actual)) {
            std::printf("unreadable\t%s\n", name);
            ++problems;
        } else if (SHA256::ToHex(actual) != digest->second) {
            std::printf("damaged\t%s\tthe SHA-256 differs from the one recorded at install\n", name);
            ++problems;
        } else {
            std::printf("ok\t%s\tversion %u, %u bytes, SHA-256 matches\n", name, unsigned(entry.version),
                        unsigned(entry.size));
            ++checked;
        }
    }
    // Each entry raises either `checked` or `problems` by one, so the two add up to the list's
    // length. With one of three archives missing this prints "2 of 3" and the status is 1; a list
    // without entries prints "0 of 0" and gives 0.
    std::printf("%d of %zu archives ok (resolution level %u)\n", checked, local.files.size(),
                unsigned(local.reslevel));
    return problems == 0 ? 0 : 1;
}

}  // namespace

RINTO_TOOL_COMMAND(verify, "check installed archives against the local resource list", RunVerify);

}  // namespace rinto::tool
