/*
 * Collects files and directories in a tree of nodes keyed by stored name, then turns the tree into
 * one archive: header, directory blocks, file data. Paths below the root go through AddNode, which
 * converts each component with ToStoredName and so finds names that fold together; AddTree feeds
 * in a folder from disk. Write gives the nodes their offsets, fills the header and index in
 * memory, then streams the file data in the order the offsets were given. It changes only layout
 * fields, so it can be called again after more additions or with another unit.
 */
#include "RomWriter.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "base/SJIS.h"
#include "base/UTF.h"
#include "storage/RomFormat.h"

namespace rinto::tool {

namespace fs = std::filesystem;

struct RomWriter::Node {
    bool directory = true;
    std::string displayName;  // UTF-8, for messages
    // std::string orders by unsigned bytes, as strcmp does.
    std::map<std::string, std::unique_ptr<Node>> children;
    std::vector<uint8_t> data;
    std::string diskPath;  // empty when the data is in `data`
    uint64_t sizeBytes = 0;

    // Filled while laying out.
    uint32_t blockOffsetBytes = 0;
    // Stays 0 in the root, which is also the root's own block offset, so the root's ".." entry
    // points back to the root.
    uint32_t parentBlockOffsetBytes = 0;
    uint64_t dataOffsetBytes = 0;
};

namespace {

// Rounds up to a multiple of `alignment`, which must not be 0 but need not be a power of two. With
// 16, 100 gives 115 / 16 * 16 = 112, and 96 stays 96.
uint64_t AlignUp(uint64_t value, uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Drops the first character, which AddNode has checked to be '/', and cuts at the others. Empty
// parts are kept: "/a//b" gives "a", "", "b" and "/a/" gives "a", "". ToStoredName then refuses
// the empty name, so doubled and trailing slashes are errors.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path.substr(1)) {
        if (c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

}  // namespace

RomWriter::RomWriter() : root_(std::make_unique<Node>()) {}
RomWriter::~RomWriter() = default;

bool RomWriter::ToStoredName(const std::string& utf8, std::string& stored, std::string& error) {
    stored.clear();
    if (utf8.empty() || utf8 == "." || utf8 == "..") {
        error = "invalid name '" + utf8 + "'";
        return false;
    }
    const std::u16string wide = UTF::ToUTF16(utf8);
    if (UTF::ToUTF8(wide) != utf8) {
        error = "name is not valid UTF-8: '" + utf8 + "'";
        return false;
    }
    for (char16_t c : wide) {
        if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\') {
            error = "name holds a separator or control character: '" + utf8 + "'";
            return false;
        }
        const unsigned code = SJIS::FromUTF16(c);
        if (code == 0) {
            error = "name has a character Shift-JIS cannot hold: '" + utf8 + "'";
            return false;
        }
        // Two-byte codes are written lead byte first. The trail byte can have the value of an
        // ASCII letter: U+30A2 is 0x8341, whose second byte is 'A', and folding it to 'a' would
        // name another character.
        if (code >= 0x100) {
            stored += char(code >> 8);
            stored += char(code & 0xFF);  // a trail byte is never folded
        } else {
            const char single = char(code);
            stored += (single >= 'A' && single <= 'Z') ? char(single - 'A' + 'a') : single;
        }
    }
    return true;
}

// Walks from the root, creating what is missing, and returns the last component's node in `added`.
// Lookups use the folded name, so "/BG/a" and "/bg/b" share one directory, which keeps the first
// spelling for messages. Directories made before a later component fails stay in the tree.
bool RomWriter::AddNode(const std::string& path, bool directory, std::string& error, Node** added) {
    if (path.empty() || path[0] != '/') {
        error = "archive path must begin with '/': '" + path + "'";
        return false;
    }
    const std::vector<std::string> parts = SplitPath(path);
    Node* node = root_.get();
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        std::string stored;
        if (!ToStoredName(parts[i], stored, error)) {
            error += " in '" + path + "'";
            return false;
        }
        auto it = node->children.find(stored);
        if (it == node->children.end()) {
            auto child = std::make_unique<Node>();
            child->directory = !last || directory;
            child->displayName = parts[i];
            it = node->children.emplace(stored, std::move(child)).first;
        } else if (last) {
            // Adding a directory again succeeds, also when a file's path created it earlier. A
            // second file, or a file and a directory of one name, is refused because `children`
            // holds one node per stored name.
            if (!(directory && it->second->directory)) {
                error = "'" + path + "' folds onto '" + it->second->displayName + "', already in the archive";
                return false;
            }
        } else if (!it->second->directory) {
            error = "'" + path + "' needs a directory where the file '" + it->second->displayName + "' is";
            return false;
        }
        node = it->second.get();
    }
    *added = node;
    return true;
}

bool RomWriter::AddFile(const std::string& path, std::vector<uint8_t> data, std::string& error) {
    // Checked before AddNode, so that a refused file leaves no node behind.
    if (data.size() > UINT32_MAX) {
        error = "'" + path + "' is larger than 4 GiB";
        return false;
    }
    Node* node = nullptr;
    if (!AddNode(path, false, error, &node)) return false;
    node->sizeBytes = data.size();
    node->data = std::move(data);
    return true;
}

bool RomWriter::AddFileFromDisk(const std::string& path, const std::string& diskPath, uint64_t sizeBytes,
                                std::string& error) {
    if (sizeBytes > UINT32_MAX) {
        error = "'" + diskPath + "' is larger than 4 GiB";
        return false;
    }
    Node* node = nullptr;
    if (!AddNode(path, false, error, &node)) return false;
    node->diskPath = diskPath;
    node->sizeBytes = sizeBytes;
    return true;
}

bool RomWriter::AddDirectory(const std::string& path, std::string& error) {
    // The root exists from the start, and SplitPath would make an empty name of it, which
    // ToStoredName refuses.
    if (path == "/") return true;
    Node* node = nullptr;
    return AddNode(path, true, error, &node);
}

// Uses a stack of folders instead of recursion. The order in which the disk lists names does not
// matter to the layout, since `children` sorts them. After a failure the entries added so far
// remain.
bool RomWriter::AddTree(const std::string& directory, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(directory, ec)) {
        error = "not a directory: '" + directory + "'";
        return false;
    }
    struct Pending {
        fs::path disk;
        std::string archive;  // ends with '/'
    };
    std::vector<Pending> pending{{fs::path(directory), "/"}};
    while (!pending.empty()) {
        const Pending current = pending.back();
        pending.pop_back();
        fs::directory_iterator it(current.disk, ec);
        if (ec) {
            error = "cannot read '" + current.disk.string() + "': " + ec.message();
            return false;
        }
        for (const fs::directory_entry& item : it) {
            const std::string name = item.path().filename().string();
            const std::string archivePath = current.archive + name;
            // is_directory follows links, so the second test keeps links to folders out, and with
            // them link cycles. A link to a regular file passes the next test and is added with
            // its target's contents.
            if (item.is_directory(ec) && !item.is_symlink(ec)) {
                if (!AddDirectory(archivePath, error)) return false;
                pending.push_back({item.path(), archivePath + "/"});
            } else if (item.is_regular_file(ec)) {
                if (!AddFileFromDisk(archivePath, item.path().string(), item.file_size(ec), error))
                    return false;
            } else {
                std::fprintf(stderr, "rom: skipping '%s' (not a regular file or directory)\n",
                             item.path().string().c_str());
            }
        }
    }
    return true;
}

// Works in three stages: layout, index image, output. The size limits are checked in the layout,
// before the temporary file is created. Though const, it fills the layout fields of the nodes, so
// two calls must not run on one writer at the same time.
bool RomWriter::Write(const std::string& outPath, uint32_t unitBytes, std::string& error) const {
    if (unitBytes == 0) {
        error = "the unit must be at least 1";
        return false;
    }
    // Names follow the entries: ".", ".." and the children's, each NUL-terminated.
    auto namesBytes = [](const Node& node) {
        // sizeof counts the NUL, so these are 2 + 3 = 5 bytes; a child "a.pic" adds 6.
        uint64_t bytes = sizeof(".") + sizeof("..");
        for (const auto& [name, child] : node.children) bytes += name.size() + 1;
        return bytes;
    };
    // Lay out: directory blocks depth first from the root, then the files in the same order.
    std::vector<Node*> directories;
    std::vector<Node*> files;
    std::vector<Node*> stack{root_.get()};
    uint64_t indexBytes = 0;
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        node->blockOffsetBytes = uint32_t(indexBytes);
        const uint64_t entriesBytes =
            rom::kBlockCountBytes + (node->children.size() + 2) * uint64_t(rom::kEntryBytes);
        const uint64_t blockBytes = entriesBytes + namesBytes(*node);
        // Name offsets are 24 bits from the block start.
        if (blockBytes > rom::kNameOffsetMask) {
            error = "directory '" + node->displayName + "' has too many names for one block";
            return false;
        }
        indexBytes += AlignUp(blockBytes, rom::kBlockAlignBytes);
        if (indexBytes > UINT32_MAX - rom::kHeaderBytes) {
            error = "the index is larger than 4 GiB";
            return false;
        }
        directories.push_back(node);
        // Pushed in reverse so that the stack yields the lowest name first. With folders a and b,
        // b is pushed before a, and a's whole subtree is laid out before b.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            if (it->second->directory) {
                it->second->parentBlockOffsetBytes = node->blockOffsetBytes;
                stack.push_back(it->second.get());
            }
        }
        for (const auto& [name, child] : node->children) {
            if (!child->directory) files.push_back(child.get());
        }
    }
    uint64_t end = rom::kHeaderBytes + indexBytes;
    for (Node* file : files) {
        file->dataOffsetBytes = AlignUp(end, unitBytes);
        // Entries hold the offset in units, in 32 bits. A unit of 16 therefore reaches offsets
        // just under 64 GiB.
        if (file->dataOffsetBytes / unitBytes > UINT32_MAX) {
            error = "the archive is too large for a unit of " + std::to_string(unitBytes) + " bytes";
            return false;
        }
        end = file->dataOffsetBytes + file->sizeBytes;
    }

    // Zero filling supplies the NUL after each name and the padding between blocks; neither is
    // written explicitly.
    std::vector<uint8_t> image(rom::kHeaderBytes + indexBytes, 0);
    std::copy(std::begin(rom::kMagic), std::end(rom::kMagic), image.begin());
    rom::WriteU32LE(&image[rom::kHeaderIndexSizeOffset], uint32_t(indexBytes));
    rom::WriteU32LE(&image[rom::kHeaderUnitOffset], unitBytes);
    for (Node* dir : directories) {
        uint8_t* block = &image[rom::kHeaderBytes + dir->blockOffsetBytes];
        const uint32_t count = uint32_t(dir->children.size() + 2);
        rom::WriteU32LE(block, count);
        uint32_t nameOffset = rom::kBlockCountBytes + count * rom::kEntryBytes;
        uint8_t* entry = block + rom::kBlockCountBytes;
        // Writes the next entry and its name, moving both cursors. The name offset shares the
        // first word with the directory flag, which works because the layout kept the block within
        // the 24-bit mask. The advance of name.size() + 1 must agree with namesBytes, or names
        // would run into the next block.
        auto put = [&](const std::string& name, uint32_t word0, uint32_t word1, uint32_t word2) {
            rom::WriteU32LE(entry, word0 | nameOffset);
            rom::WriteU32LE(entry + 4, word1);
            rom::WriteU32LE(entry + 8, word2);
            entry += rom::kEntryBytes;
            std::copy(name.begin(), name.end(), block + nameOffset);
            nameOffset += uint32_t(name.size() + 1);
        };
        put(".", rom::kDirectoryFlag, dir->blockOffsetBytes / rom::kBlockAlignBytes, 0);
        put("..", rom::kDirectoryFlag, dir->parentBlockOffsetBytes / rom::kBlockAlignBytes, 0);
        for (const auto& [name, child] : dir->children) {
            if (child->directory) {
                put(name, rom::kDirectoryFlag, child->blockOffsetBytes / rom::kBlockAlignBytes, 0);
            } else {
                put(name, 0, uint32_t(child->dataOffsetBytes / unitBytes), uint32_t(child->sizeBytes));
            }
        }
    }

    const std::string tempPath = outPath + ".part";
    std::FILE* out = std::fopen(tempPath.c_str(), "wb");
    if (!out) {
        error = "cannot create '" + tempPath + "'";
        return false;
    }
    // For failures while `out` is open. Once it has been closed, the code below removes the file
    // itself, because a stream must not be closed twice.
    auto fail = [&](const std::string& message) {
        std::fclose(out);
        std::remove(tempPath.c_str());
        error = message;
        return false;
    };
    if (std::fwrite(image.data(), 1, image.size(), out) != image.size())
        return fail("cannot write '" + tempPath + "'");
    uint64_t written = image.size();
    std::vector<uint8_t> chunk(1u << 20);
    for (const Node* file : files) {
        // The buffer still holds bytes of the previous file, which would otherwise end up in the
        // padding.
        std::fill(chunk.begin(), chunk.end(), 0);
        while (written < file->dataOffsetBytes) {
            const size_t pad = size_t(std::min<uint64_t>(file->dataOffsetBytes - written, chunk.size()));
            if (std::fwrite(chunk.data(), 1, pad, out) != pad) return fail("cannot write '" + tempPath + "'");
            written += pad;
        }
        if (file->diskPath.empty()) {
            if (!file->data.empty() &&
                std::fwrite(file->data.data(), 1, file->data.size(), out) != file->data.size()) {
                return fail("cannot write '" + tempPath + "'");
            }
        } else {
            std::FILE* in = std::fopen(file->diskPath.c_str(), "rb");
            if (!in) return fail("cannot open '" + file->diskPath + "'");
            uint64_t copied = 0;
            while (copied < file->sizeBytes) {
                const size_t want = size_t(std::min<uint64_t>(file->sizeBytes - copied, chunk.size()));
                const size_t got = std::fread(chunk.data(), 1, want, in);
                // A short read means that the file shrank after it was added or could not be read.
                // Going on would leave an entry promising more bytes than follow.
                if (got != want) {
                    std::fclose(in);
                    return fail("'" + file->diskPath + "' changed while the archive was built");
                }
                if (std::fwrite(chunk.data(), 1, got, out) != got) {
                    std::fclose(in);
                    return fail("cannot write '" + tempPath + "'");
                }
                copied += got;
            }
            std::fclose(in);
        }
        written += file->sizeBytes;
    }
    // Buffered bytes may reach the disk only now, so a full disk can show up first in fclose.
    if (std::fclose(out) != 0) {
        std::remove(tempPath.c_str());
        error = "cannot write '" + tempPath + "'";
        return false;
    }
    std::error_code ec;
    fs::rename(tempPath, outPath, ec);
    if (ec) {
        std::remove(tempPath.c_str());
        error = "cannot rename '" + tempPath + "' to '" + outPath + "': " + ec.message();
        return false;
    }
    return true;
}

}  // namespace rinto::tool
