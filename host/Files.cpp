/*
 * Answers path lookups from process-wide settings kept behind one mutex, and wraps the standard
 * file calls. The writable path and the search paths are stored with a trailing slash, so a lookup
 * can join by plain concatenation. FullPath works on copies of the settings, while the file
 * operations at the end use none of them.
 */
#include "host/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "host/Log.h"

namespace host {
namespace {

std::mutex g_filesMutex;
std::string g_writablePath;
std::vector<std::string> g_searchPaths;
std::vector<std::string> g_resolutionOrder;

// An empty string stays empty: a slash would turn the current directory into the root.
std::string WithSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

}  // namespace

std::string Files::WritablePath() {
    std::lock_guard<std::mutex> lock(g_filesMutex);
    return g_writablePath;
}

void Files::SetWritablePath(const std::string& directory) {
    std::lock_guard<std::mutex> lock(g_filesMutex);
    g_writablePath = WithSlash(directory);
}

void Files::SetSearchPaths(const std::vector<std::string>& directories) {
    std::lock_guard<std::mutex> lock(g_filesMutex);
    g_searchPaths.clear();
    for (const std::string& directory : directories) g_searchPaths.push_back(WithSlash(directory));
}

std::vector<std::string> Files::SearchPaths() {
    std::lock_guard<std::mutex> lock(g_filesMutex);
    return g_searchPaths;
}

std::vector<std::string> Files::ResolutionOrder() {
    std::lock_guard<std::mutex> lock(g_filesMutex);
    return g_resolutionOrder;
}

void Files::SetResolutionOrder(const std::vector<std::string>& folders) {
    std::lock_guard<std::mutex> lock(g_filesMutex);
    g_resolutionOrder = folders;
}

void Files::AddResolutionFolderFront(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_filesMutex);
    // Dropping earlier copies first leaves the folder listed once. Adding "small" to "medium",
    // "small" gives "small", "medium".
    std::erase(g_resolutionOrder, folder);
    g_resolutionOrder.insert(g_resolutionOrder.begin(), folder);
}

std::string Files::FullPath(const std::string& name) {
    if (name.empty()) return {};
    if (name.front() == '/') return Exists(name) ? name : std::string();
    std::vector<std::string> searchPaths;
    std::vector<std::string> order;
    {
        // Copied so that other threads need not wait for the lock while the disk is probed.
        std::lock_guard<std::mutex> lock(g_filesMutex);
        searchPaths = g_searchPaths;
        order = g_resolutionOrder;
    }
    // With no search path set, the name is tried relative to the current directory, resolution
    // folders still first.
    if (searchPaths.empty()) searchPaths.push_back("");
    for (const std::string& base : searchPaths) {
        for (const std::string& folder : order) {
            // For base "res/", folder "medium" and name "a.png" this tries "res/medium/a.png", and
            // "res/a.png" after the loop. A match in an earlier search path wins over a better
            // resolution folder in a later one.
            const std::string candidate = base + WithSlash(folder) + name;
            if (Exists(candidate)) return candidate;
        }
        if (Exists(base + name)) return base + name;
    }
    return {};
}

bool Files::Exists(const std::string& path) {
    // With an error_code the call does not throw on a file system error; the path then counts as
    // missing.
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

bool Files::IsDirectory(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

bool Files::CreateDirectories(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // Judged by what is on disk, because create_directories also returns false when the folder was
    // already there.
    if (IsDirectory(path)) return true;
    Log("cannot create directory %s : %s", path.c_str(), error.message().c_str());
    return false;
}

bool Files::Remove(const std::string& path) {
    if (std::remove(path.c_str()) == 0) return true;
    Log("cannot remove %s : %s", path.c_str(), std::strerror(errno));
    return false;
}

bool Files::Rename(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    Log("cannot rename %s to %s : %s", from.c_str(), to.c_str(), std::strerror(errno));
    return false;
}

bool Files::ReadAll(const std::string& path, std::vector<uint8_t>* bytes) {
    bytes->clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t chunk[65536];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + count);
    // fread gives 0 at the end of the file and on an error alike; ferror tells them apart. After
    // an error the bytes read so far stay in the vector.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

}  // namespace host
