// Services of the platform around the game, with the answers the game falls back on when the
// platform has none. Thread-safe.
#pragma once

#include <string>

namespace rinto {

// The version of this build ["0"].
std::string GetAppVersion();
// Directories for the save data, for the archives and for scratch files; each ends with '/'
// [the host's writable path + "Documents/", "Caches/", "tmp/"].
std::string GetDocumentDir();
std::string GetCachesDir();
std::string GetTemporaryDir();
// True in test builds [false].
bool IsTestVersion();
// A named metadata value [empty].
std::string GetMetadata(const char* name);
void CopyToClipboard(const char* text);

}  // namespace rinto
