/*
 * Holds the run's data directory and test-build flag, and derives from them what the application
 * asks about its surroundings. Configure comes first: it stores both values under one mutex and
 * hands the same directory to Files. The folder getters and Metadata then build their paths from
 * DataDir, and give nullopt while it is still empty. Version and clipboard do not depend on that
 * state.
 */
#include "host/AppServices.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <sstream>
#include <vector>

#include "host/Files.h"
#include "host/Log.h"
#include "rinto/BuildConfig.h"

namespace host {
namespace {

std::mutex g_servicesMutex;
std::string g_dataDir;
bool g_testBuild = false;
bool g_configured = false;

// Callers append names directly, so the slash must be there; an empty path stays empty, as "/"
// would mean the root.
std::string WithSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

// Creates the folder on every call, so a path is returned only once Files reports success.
std::optional<std::string> SubDirectory(const char* name) {
    const std::string base = AppServices::DataDir();
    if (base.empty()) return std::nullopt;
    const std::string directory = base + name + "/";
    if (!Files::CreateDirectories(directory)) return std::nullopt;
    return directory;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

// The lock is dropped before the disk work. On false the new settings are already in force.
bool AppServices::Configure(const std::string& dataDir, bool testBuild) {
    const std::string directory = WithSlash(dataDir.empty() ? DefaultDataDir() : dataDir);
    {
        std::lock_guard<std::mutex> lock(g_servicesMutex);
        g_dataDir = directory;
        g_testBuild = testBuild;
        g_configured = true;
    }
    Files::SetWritablePath(directory);
    return Files::CreateDirectories(directory);
}

// Relative values are passed over: XDG_DATA_HOME=/srv/d gives /srv/d/rinto/, while "d" falls
// through to HOME.
std::string AppServices::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return WithSlash(xdg) + "rinto/";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return WithSlash(home) + ".local/share/rinto/";
    return "./rinto-data/";
}

std::string AppServices::DataDir() {
    std::lock_guard<std::mutex> lock(g_servicesMutex);
    return g_dataDir;
}

std::optional<std::string> AppServices::AppVersion() {
    const std::string version = RINTO_VERSION_STRING;
    if (version.empty()) return std::nullopt;
    return version;
}

std::optional<std::string> AppServices::DocumentDir() {
    return SubDirectory("Documents");
}
std::optional<std::string> AppServices::CachesDir() {
    return SubDirectory("Caches");
}
std::optional<std::string> AppServices::TemporaryDir() {
    return SubDirectory("tmp");
}

// nullopt means not configured yet, which differs from a configured false.
std::optional<bool> AppServices::IsTestVersion() {
    std::lock_guard<std::mutex> lock(g_servicesMutex);
    if (!g_configured) return std::nullopt;
    return g_testBuild;
}

// Reads the file afresh each time. The first match wins and the first "=" splits, so "url = a=b"
// yields "a=b". An absent name gives an empty string, an unreadable file nullopt.
std::optional<std::string> AppServices::Metadata(const std::string& name) {
    const std::string base = DataDir();
    if (base.empty()) return std::nullopt;
    std::vector<uint8_t> bytes;
    if (!Files::ReadAll(base + "metadata.txt", &bytes)) return std::nullopt;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(lines, line);) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        const size_t equals = trimmed.find('=');
        if (equals == std::string::npos) continue;
        if (Trim(trimmed.substr(0, equals)) == name) return Trim(trimmed.substr(equals + 1));
    }
    return std::string();
}

bool AppServices::CopyToClipboard(const std::string& text) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_SetClipboardText(text.c_str()) != 0) {
        Log("clipboard : not available : %s", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace host
