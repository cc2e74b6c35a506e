// File utilities of the host: the writable path, the search folders of files the host itself
// loads (with the resolution-folder order in front of them), and plain file operations on UTF-8
// paths. Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class Files {
public:
    // Where the application may write; always ends with '/'. Empty until set.
    static std::string WritablePath();
    static void SetWritablePath(const std::string& directory);

    // Folders searched by FullPath, in order (a trailing '/' is added when missing).
    static void SetSearchPaths(const std::vector<std::string>& directories);
    static std::vector<std::string> SearchPaths();
    // Sub-folders tried inside every search path before the path itself ("medium", "small").
    static std::vector<std::string> ResolutionOrder();
    static void SetResolutionOrder(const std::vector<std::string>& folders);
    static void AddResolutionFolderFront(const std::string& folder);

    // An absolute path is returned as given when it exists. A relative one is looked up in every
    // search path, resolution folders first; empty when nothing matches.
    static std::string FullPath(const std::string& name);

    static bool Exists(const std::string& path);
    static bool IsDirectory(const std::string& path);
    // Creates every missing folder of `path`; true when it exists as a folder afterwards.
    static bool CreateDirectories(const std::string& path);
    // Removes a file or an empty folder; false (with a log line) when it cannot.
    static bool Remove(const std::string& path);
    // Replaces `to` when it exists; false (with a log line) when it cannot.
    static bool Rename(const std::string& from, const std::string& to);
    static bool ReadAll(const std::string& path, std::vector<uint8_t>* bytes);
};

}  // namespace host
