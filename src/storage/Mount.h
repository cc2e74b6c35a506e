// The game's mount table: which archives exist, in which order they are mounted, and which file
// patterns the content delivery fetches. Mounting runs on the GL thread, as File::MountArchives.
#pragma once

#include <string>
#include <vector>

namespace rinto {

// "first-common" (0) and "first-res" (1), from `directory` (with or without a trailing separator).
void MountFirst(const std::string& directory);
// Every archive of the game, the patches (identifiers 100 and up) last. Archives not present stay
// empty entries.
void MountAll(const std::string& directory);
// The same in the caches directory.
void MountFirst();
void MountAll();

// Patterns with '*' as IsMatchWildcard takes them, in download order.
std::vector<std::string> GetDownloadFiles();

// The mount name of the archive that serves `path` (UTF-8, absolute) through the current mount
// table, the highest identifier holding it; empty when none does. Any thread.
std::string WhichArchive(const char* path);

}  // namespace rinto
