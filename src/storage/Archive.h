// One ROM2 archive: the open file and its whole index, with path lookup over the index.
//
// Archives are downloaded, so the index is untrusted: every count, name and child offset is
// checked against the index bounds when it is used, names must end before the index does, and a
// named directory that leads back to one of its ancestors ends the lookup. A malformed part makes
// only the lookups that reach it fail; nothing outside the index is ever read.
//
// Thread-safety: an Archive is immutable once built, so lookups may run on any thread. The file
// itself is read only by the reader thread (File.cpp).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Types.h"
#include "storage/File.h"

namespace rinto {

class File::Archive {
public:
    struct Entry {
        u64 offsetBytes = 0;  // word 1 x unit, in 64 bits
        u32 sizeBytes = 0;
    };

    // Null when the file is missing, unreadable, shorter than its header and index, or not
    // "ROM2"; `why` (when given) then says which, in a few words (kNoSuchFile when there is no
    // such file). No message.
    static constexpr const char* kNoSuchFile = "no such file";
    static std::unique_ptr<Archive> Open(const std::string& path, std::string* why = nullptr);
    // An archive without a file, over an index held in memory (fuzzing, inspectors).
    static std::unique_ptr<Archive> FromIndex(std::vector<u8> index, u32 unit);

    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // `path` is UTF-8; it is converted to Shift-JIS, then looked up as LookupSJIS does.
    bool Lookup(const char* path, Entry& entry) const;
    // The conversion Lookup makes (UTF-8 to UTF-16 to Shift-JIS); ASCII passes unchanged.
    static std::string ToSJISPath(const char* path);
    // Components end at NUL, '/' or '\\'; a lead byte takes the next byte with it; ASCII letters
    // fold to lower case. The path must start with a separator, a doubled separator restarts at the
    // root, "." and ".." select entries 0 and 1, and only a file is found (never a directory).
    bool LookupSJIS(std::string_view path, Entry& entry) const;

    struct WalkItem {
        std::string path;  // Shift-JIS, from the root: "/bg/a.pic"
        bool directory = false;
        Entry entry;  // files only
    };
    // Visits every file and directory depth first in index order, parents before children. Blocks
    // that are malformed or reached a second time are skipped; returns false when anything was.
    bool Walk(const std::function<void(const WalkItem&)>& visit) const;

    const std::string& Path() const { return path_; }
    // Null for an archive built by FromIndex.
    std::FILE* Stream() const { return file_; }
    u32 Unit() const { return unit_; }
    size_t IndexBytes() const { return index_.size(); }

private:
    Archive() = default;

    struct Block;
    bool ReadBlock(u32 offsetBytes, Block& block) const;
    bool ReadEntry(const Block& block, u32 number, u32 words[3]) const;
    // <0, 0, >0 as strcmp; false when the name is not terminated inside the index.
    bool CompareName(const Block& block, u32 nameOffset, std::string_view component, int& order) const;
    bool NameAt(const Block& block, u32 nameOffset, std::string_view& name) const;

    std::string path_;
    std::FILE* file_ = nullptr;
    std::vector<u8> index_;
    u32 unit_ = 0;
};

}  // namespace rinto
