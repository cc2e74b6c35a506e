/*
 * Finds files in an archive by walking a directory index held in memory. Open reads the index from
 * a file and FromIndex takes one already loaded; after that, Lookup and Walk work on index_ alone
 * and yield byte offsets and sizes, not file contents. Both go through ReadBlock, which checks a
 * directory's bounds before its entries are read. Names in the index are Shift-JIS, so Lookup
 * converts its path first, while LookupSJIS expects that done.
 */
#include "storage/Archive.h"

#include <sys/types.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "base/SJIS.h"
#include "base/UTF.h"
#include "storage/RomFormat.h"

namespace rinto {
namespace {

// Deeper paths fail; the game's paths have a few levels.
constexpr int kMaxDepth = 64;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

// One directory that ReadBlock has found to lie wholly inside index_; offsetBytes is where its
// entry count stands.
struct File::Archive::Block {
    u32 offsetBytes = 0;
    u32 count = 0;
};

File::Archive::~Archive() {
    if (file_) std::fclose(file_);
}

// Returns null on failure and, if `why` is given, stores the reason there. On success the archive
// keeps the file open until it is destroyed.
std::unique_ptr<File::Archive> File::Archive::Open(const std::string& path, std::string* why) {
    auto fail = [why](const char* reason) -> std::unique_ptr<Archive> {
        if (why) *why = reason;
        return nullptr;
    };
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return fail(errno == ENOENT ? kNoSuchFile : std::strerror(errno));
    std::unique_ptr<Archive> archive(new Archive());
    archive->file_ = file;  // closed by the destructor on every failure below
    archive->path_ = path;

    u8 header[rom::kHeaderBytes];
    const size_t headerBytes = std::fread(header, 1, sizeof(header), file);
    if (std::ferror(file)) return fail("cannot be read");
    if (headerBytes != sizeof(header)) return fail("shorter than an archive header");
    if (std::memcmp(header, rom::kMagic, sizeof(rom::kMagic)) != 0) return fail("not a ROM2 archive");
    const u32 indexBytes = rom::ReadU32LE(header + rom::kHeaderIndexSizeOffset);
    archive->unit_ = rom::ReadU32LE(header + rom::kHeaderUnitOffset);

    // The size word is outside input: check it against the file before allocating.
    if (fseeko(file, 0, SEEK_END) != 0) return fail("cannot be read");
    const off_t fileBytes = ftello(file);
    // The sum is made in 64 bits, so an index size near the 32-bit limit cannot wrap around and
    // pass.
    if (fileBytes < 0 || u64(fileBytes) < u64(rom::kHeaderBytes) + indexBytes) {
        return fail("its index runs past the end of the file");
    }
    // Measuring the size left the file at its end; the index begins right after the header.
    if (fseeko(file, rom::kHeaderBytes, SEEK_SET) != 0) return fail("cannot be read");
    archive->index_.resize(indexBytes);
    if (indexBytes > 0 && std::fread(archive->index_.data(), 1, indexBytes, file) != indexBytes) {
        return fail("cannot be read");
    }
    return archive;
}

std::unique_ptr<File::Archive> File::Archive::FromIndex(std::vector<u8> index, u32 unit) {
    std::unique_ptr<Archive> archive(new Archive());
    archive->index_ = std::move(index);
    archive->unit_ = unit;
    return archive;
}

// Two checks are needed: the count must lie inside the index before it can be read, and only then
// can the end of the entries be computed. The 64-bit arithmetic keeps a huge count from wrapping.
// `block` is unchanged on failure.
bool File::Archive::ReadBlock(u32 offsetBytes, Block& block) const {
    const u64 size = index_.size();
    if (u64(offsetBytes) + rom::kBlockCountBytes > size) return false;
    const u32 count = rom::ReadU32LE(&index_[offsetBytes]);
    if (u64(offsetBytes) + rom::kBlockCountBytes + u64(count) * rom::kEntryBytes > size) {
        return false;
    }
    block.offsetBytes = offsetBytes;
    block.count = count;
    return true;
}

// The three words are the name offset with the directory flag, the location, and the size. The
// location counts units for a file and block alignments for a directory.
bool File::Archive::ReadEntry(const Block& block, u32 number, u32 words[3]) const {
    if (number >= block.count) return false;
    const u8* p = &index_[block.offsetBytes + rom::kBlockCountBytes + size_t(number) * rom::kEntryBytes];
    words[0] = rom::ReadU32LE(p);
    words[1] = rom::ReadU32LE(p + 4);
    words[2] = rom::ReadU32LE(p + 8);
    return true;
}

// Sets `order` below, at or above zero as the stored name sorts before, with or after `component`.
// Returns false if the name runs off the index before the comparison is decided.
bool File::Archive::CompareName(const Block& block, u32 nameOffset, std::string_view component,
                                int& order) const {
    const size_t size = index_.size();
    size_t pos = size_t(block.offsetBytes) + nameOffset;
    for (size_t i = 0;; ++i, ++pos) {
        if (pos >= size) return false;
        const unsigned a = index_[pos];
        // The end of the component counts as a zero byte, like the stored terminator. Stored "abc"
        // against "ab" compares 'c' with 0, so the order is positive and the search moves to lower
        // entries.
        const unsigned b = i < component.size() ? u8(component[i]) : 0u;
        if (a != b || a == 0) {
            order = int(a) - int(b);
            return true;
        }
    }
}

// The view points into index_ and is valid only as long as that is. A name without a terminator
// inside the index is refused.
bool File::Archive::NameAt(const Block& block, u32 nameOffset, std::string_view& name) const {
    const size_t start = size_t(block.offsetBytes) + nameOffset;
    if (start >= index_.size()) return false;
    const void* end = std::memchr(&index_[start], 0, index_.size() - start);
    if (!end) return false;
    name = std::string_view(reinterpret_cast<const char*>(&index_[start]),
                            static_cast<const u8*>(end) - &index_[start]);
    return true;
}

std::string File::Archive::ToSJISPath(const char* path) {
    const char* p = path;
    while (*p && u8(*p) < 0x80) ++p;
    // Plain ASCII needs no conversion, so the usual path skips both steps.
    if (!*p) return std::string(path, p - path);
    return SJIS::FromUTF16(UTF::ToUTF16(std::string(path)));
}

bool File::Archive::Lookup(const char* path, Entry& entry) const {
    if (!path) return false;
    return LookupSJIS(ToSJISPath(path), entry);
}

bool File::Archive::LookupSJIS(std::string_view path, Entry& entry) const {
    std::array<u32, kMaxDepth> chain;  // block offsets from the root to the current directory
    int depth = 0;
    Block current;
    std::string component;
    const size_t n = path.size();
    size_t i = 0;
    // A zero byte ends the path too, even when the view is longer.
    auto atEnd = [&] { return i >= n || path[i] == '\0'; };

    for (;;) {
        component.clear();
        while (!atEnd() && !IsSeparator(path[i])) {
            char c = path[i++];
            // The second byte of a Shift-JIS character can equal a backslash or an ASCII letter,
            // as in 0x95 0x5C. Copying the pair whole keeps it from being split or changed to
            // lower case.
            if (SJIS::IsLead(c) && !atEnd()) {
                component += c;
                component += path[i++];
                continue;
            }
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            component += c;
        }

        // Separators after a directory are skipped further down, so an empty component means a
        // leading separator, which selects the root, or a path that is empty or ends in a
        // separator, which fails.
        if (component.empty()) {
            if (atEnd()) return false;
            if (!ReadBlock(0, current)) return false;
            chain[0] = 0;
            depth = 1;
            ++i;
            continue;
        }
        if (depth == 0) return false;  // relative paths are not found

        u32 words[3];
        const bool self = component == ".";
        const bool parent = component == "..";
        if (self || parent) {
            // Entries 0 and 1 of a block are the directory itself and its parent, kept outside the
            // sorted names.
            if (!ReadEntry(current, self ? 0 : 1, words)) return false;
        } else {
            bool found = false;
            u32 lo = rom::kFirstNamedEntry;
            u32 hi = current.count;
            // The binary search relies on the names being sorted by unsigned byte value. Only the
            // path was put in lower case, so a stored name with capital ASCII letters cannot
            // match.
            while (lo < hi) {
                const u32 mid = lo + (hi - lo) / 2;
                if (!ReadEntry(current, mid, words)) return false;
                int order = 0;
                if (!CompareName(current, words[0] & rom::kNameOffsetMask, component, order)) return false;
                if (order == 0) {
                    found = true;
                    break;
                }
                if (order > 0) {
                    hi = mid;
                } else {
                    lo = mid + 1;
                }
            }
            if (!found) return false;
        }

        const bool directory = (words[0] & rom::kDirectoryFlag) != 0;
        if (atEnd()) {
            // A path must end at a file; a directory as the last component is not found.
            if (directory) return false;
            // Widened before multiplying, so files beyond 4 GB get the right offset.
            entry.offsetBytes = u64(words[1]) * unit_;
            entry.sizeBytes = words[2];
            return true;
        }
        if (!directory) return false;
        const u64 child = u64(words[1]) * rom::kBlockAlignBytes;
        if (child >= index_.size()) return false;
        const u32 childOffset = u32(child);

        int ancestor = -1;
        for (int k = 0; k < depth; ++k) {
            if (chain[k] == childOffset) ancestor = k;
        }
        if (self || parent) {
            // "." and ".." must lead to the directory itself or one of its ancestors.
            if (ancestor < 0) return false;
            // Cuts the chain back to the directory reached. In "/a/b/../c" the chain is root, a,
            // b; the parent entry leads to a at index 1, so depth becomes 2.
            depth = ancestor + 1;
        } else {
            // A named directory that leads back up would make the tree a cycle.
            if (ancestor >= 0 || depth == kMaxDepth) return false;
            // The root takes the first place, which leaves room for 63 named directories below it.
            chain[depth++] = childOffset;
        }
        if (!ReadBlock(childOffset, current)) return false;
        while (i < n && IsSeparator(path[i])) ++i;
    }
}

// Visits the tree depth first, each directory before its contents. Damaged entries are skipped and
// the walk goes on, but the result is then false. The same item is reused for every call, so a
// visitor must copy what it wants to keep.
bool File::Archive::Walk(const std::function<void(const WalkItem&)>& visit) const {
    struct Frame {
        Block block;
        u32 next;
        std::string prefix;  // ends with '/'
    };
    bool complete = true;
    // One flag for each aligned offset at which a block can begin. A directory reached a second
    // time is refused, so a cycle cannot make the walk endless.
    std::vector<bool> visited(index_.size() / rom::kBlockAlignBytes + 1, false);
    std::vector<Frame> stack;
    Block root;
    if (!ReadBlock(0, root)) return false;
    visited[0] = true;
    // Starting at the first named entry leaves out the links to the directory itself and its
    // parent.
    stack.push_back({root, rom::kFirstNamedEntry, "/"});

    WalkItem item;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.block.count) {
            stack.pop_back();
            continue;
        }
        u32 words[3];
        // The number moves on before the entry is examined, so skipping a bad entry cannot repeat
        // it.
        ReadEntry(frame.block, frame.next++, words);  // in range: the block was checked
        std::string_view name;
        if (!NameAt(frame.block, words[0] & rom::kNameOffsetMask, name) || name.empty()) {
            complete = false;
            continue;
        }
        item.path = frame.prefix;
        item.path.append(name);
        item.directory = (words[0] & rom::kDirectoryFlag) != 0;
        if (!item.directory) {
            item.entry.offsetBytes = u64(words[1]) * unit_;
            item.entry.sizeBytes = words[2];
            visit(item);
            continue;
        }
        item.entry = Entry();
        const u64 child = u64(words[1]) * rom::kBlockAlignBytes;
        Block block;
        // The order matters: the bounds test must pass before `visited` is indexed.
        if (child >= index_.size() || visited[child / rom::kBlockAlignBytes] ||
            !ReadBlock(u32(child), block)) {
            complete = false;
            continue;
        }
        visited[child / rom::kBlockAlignBytes] = true;
        visit(item);
        std::string prefix = item.path + "/";
        // The child goes on top of the stack, so its contents come before the remaining entries of
        // this directory.
        stack.push_back({block, rom::kFirstNamedEntry, std::move(prefix)});  // `frame` is stale now
    }
    return complete;
}

}  // namespace rinto
