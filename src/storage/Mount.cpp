/*
 * Hands fixed lists of archive names and identifiers to File::MountArchives, and finds which
 * mounted archive answers for a path. The overloads without a directory forward to the others with
 * the caches directory. WhichArchive reads the mount table as it stands at the call, so its answer
 * follows the latest mount.
 */
#include "storage/Mount.h"

#include "app/PlatformServices.h"
#include "storage/Archive.h"
#include "storage/File.h"

namespace rinto {

void MountFirst(const std::string& directory) {
    File::MountArchives({{"first-common", 0}, {"first-res", 1}}, directory);
}

void MountAll(const std::string& directory) {
    // An archive added below the patches needs an identifier under 100, because the highest
    // identifier holding a path serves it.
    File::MountArchives({{"first-common", 0},
                         {"first-res", 1},
                         {"data0-common", 10},
                         {"data0-res", 11},
                         {"data1-common", 12},
                         {"data1-res", 13},
                         {"voice-ka", 14},
                         {"voice-ke", 15},
                         {"voice-ka_ke", 16},
                         {"voice-ki", 17},
                         {"voice-ku", 18},
                         {"voice-ki_ku", 19},
                         {"voice-ko", 20},
                         {"voice-ma", 21},
                         {"voice-ko_ma", 22},
                         {"voice-mi", 23},
                         {"voice-mu", 24},
                         {"patch-common", 100},
                         {"patch-res", 101}},
                        directory);
}

void MountFirst() {
    MountFirst(GetCachesDir());
}

void MountAll() {
    MountAll(GetCachesDir());
}

std::vector<std::string> GetDownloadFiles() {
    // first*.rom covers first-common.rom and first-res.rom. The order differs from mounting:
    // patch*.rom comes before data1*.rom.
    return {"first*.rom",   "data0*.rom",      "patch*.rom",      "data1*.rom",   "voice-ka.rom",
            "voice-ke.rom", "voice-ka_ke.rom", "voice-ki.rom",    "voice-ku.rom", "voice-ki_ku.rom",
            "voice-ko.rom", "voice-ma.rom",    "voice-ko_ma.rom", "voice-mi.rom", "voice-mu.rom"};
}

std::string WhichArchive(const char* path) {
    File::ExistInfo info;
    if (!path || !File::Exist(path, info)) return {};
    for (const File::ArchiveInfo& mounted : File::GetMountTable()) {
        // Entries for absent archives hold a null archive and are skipped.
        if (mounted.archive && mounted.archive->Path() == info.path) return mounted.name;
    }
    return {};
}

}  // namespace rinto
