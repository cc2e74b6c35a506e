// A reference-counted cache of whole files (atlases, pictures, masks, fonts shared between scenes).
//
// An entry is keyed by a CRC of its folded path, loads in the background through the archive
// reader, and stays cached after its last reference is dropped. When the cached buffers reach the
// high-water mark, the compaction thread drops unreferenced entries, least recently opened first,
// down to the low-water mark.
//
// Thread-safety: Initialize, Finalize and Flush run on the GL thread, and Initialize and Finalize
// never while another thread uses an EntryRef. EntryRef may be used from any thread (one mutex
// guards the cache; it is always taken before the archive layer's mutex), but one EntryRef object
// is used by one thread at a time. EntryRefs that outlive Finalize do nothing.
//
// A caller waiting for a buffer polls GetBuffer once per frame and gives up when GetStatus says
// STATUS_FAILED: a missing path, a cancelled load or an archive file that ends inside the entry.
#pragma once

#include <vector>

#include "base/Types.h"

namespace rinto {

class CachedFile {
public:
    static constexpr u32 kLowWaterBytes = 64u << 20;
    static constexpr u32 kHighWaterBytes = 72u << 20;

    enum Status { STATUS_FAILED = -1, STATUS_LOADING = 0, STATUS_READY = 1 };

    // Creates the cache and starts the compaction thread.
    static void Initialize();
    // Other marks, for tests and tools. `lowWaterBytes` <= `highWaterBytes`.
    static void Initialize(u64 lowWaterBytes, u64 highWaterBytes);
    // Stops the compaction thread and frees every entry, referenced or not.
    static void Finalize();
    // Drops every unreferenced entry now.
    static void Flush();

    // CRC-32 of the path with '\\' as '/', ASCII letters in lower case and doubled '/' collapsed,
    // so such spellings of one path share an entry.
    static u32 CreateHash(const char* path);

    // Developer aid: the state of the cache, entries in hash order.
    struct EntryInfo {
        u32 hash = 0;
        int count = 0;
        u32 lastUse = 0;
        int status = STATUS_LOADING;
        u32 fileBytes = 0;
        u32 capacityBytes = 0;
    };
    struct Stats {
        u64 totalBytes = 0;  // sum of the buffers' capacities
        u32 useCounter = 0;  // the next stamp
        u32 compactions = 0;
        std::vector<EntryInfo> entries;
    };
    // Empty when the cache is not initialized.
    static Stats GetStats();

    struct Entry;
    class Context;
    class EntryRef;
};

// Holds one reference to one entry. Without an entry (a path no archive holds, or no cache) every
// accessor answers as for a failed load.
class CachedFile::EntryRef {
public:
    EntryRef() = default;
    explicit EntryRef(const char* path);
    ~EntryRef();
    EntryRef(const EntryRef& other);
    EntryRef& operator=(const EntryRef& other);
    EntryRef(EntryRef&& other) noexcept;
    EntryRef& operator=(EntryRef&& other) noexcept;

    // Opens the new entry before releasing the old one, so reopening the same path never reloads.
    // False, holding nothing, when no archive holds the path.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return entry_ != nullptr; }

    // The whole file once loaded, else null. `size` is the file size in bytes (0 without an entry).
    // A ready empty file gives a non-null pointer and size 0.
    const u8* GetBuffer(u32& size);
    // STATUS_LOADING while the read is in flight; STATUS_FAILED without an entry, after a cancel,
    // or when the archive file ended before the entry's data did. A failed entry never becomes
    // ready, so callers waiting for the buffer give up on STATUS_FAILED.
    int GetStatus();

private:
    Entry* entry_ = nullptr;
    // The cache generation the entry belongs to; a stale reference is ignored.
    u32 generation_ = 0;
};

}  // namespace rinto
