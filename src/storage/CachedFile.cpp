/*
 * Keeps whole files in one table and hands out counted references to them. A process-wide Context
 * owns the entries, and one mutex covers the table, the counts and the stamps. Opening finds an
 * entry by hash or starts its read without waiting for it; a load is seen to end only when a later
 * call polls it under the mutex. Releasing a reference just lowers a count: buffers are freed by
 * Flush, by the compaction thread or with the Context. A generation number tells a reference left
 * over from a deleted cache before its pointer is followed.
 */
#include "storage/CachedFile.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/Buffer.h"
#include "base/CRC.h"
#include "host/Log.h"
#include "storage/File.h"

namespace rinto {

struct CachedFile::Entry {
    int count = 0;
    // Stamp of the latest Open; compaction drops low stamps first. Copying a reference leaves it
    // alone.
    u32 lastUse = 0;
    // Before the handle: an entry is torn down handle first, so a slice in flight never writes
    // into a freed buffer.
    Buffer buffer;
    File::HandleRef handle;
    u32 hash = 0;
    int status = STATUS_LOADING;
    u32 fileBytes = 0;
};

class CachedFile::Context {
public:
    Context(u64 lowWaterBytes, u64 highWaterBytes, u32 generation);
    ~Context();

    Entry* Open(const char* path);
    void AddRef(Entry* entry);
    void Close(Entry* entry);
    const u8* GetBuffer(Entry* entry, u32& size);
    int GetStatus(Entry* entry);
    void Flush();
    Stats GetStats();

    const u32 generation;

private:
    int PollLocked(Entry* entry);
    void DeleteLocked(Entry* entry);
    void CompactLocked();
    void ThreadMain();

    std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = true;
    // Set by every Open. Compaction waits for a new one after running, so a cache that stays
    // above the high-water mark with everything referenced does not spin.
    bool signalled_ = false;
    std::vector<Entry*> entries_;  // sorted by hash
    const u64 lowWater_;
    const u64 highWater_;
    // Open adds a buffer's capacity and DeleteLocked takes the same amount off, so an entry's
    // buffer must not be replaced in between.
    std::atomic<u64> totalBytes_{0};
    u32 useCounter_ = 1;
    u32 compactions_ = 0;
    std::thread thread_;
};

namespace {

CachedFile::Context* g_cache = nullptr;
u32 g_cacheGeneration = 0;

auto ByHash() {
    return [](const CachedFile::Entry* entry, u32 hash) { return entry->hash < hash; };
}

}  // namespace

CachedFile::Context::Context(u64 lowWaterBytes, u64 highWaterBytes, u32 generation_)
    : generation(generation_), lowWater_(lowWaterBytes), highWater_(highWaterBytes) {
    thread_ = std::thread(&Context::ThreadMain, this);
}

CachedFile::Context::~Context() {
    {
        // Changed under the mutex, so the thread cannot test the flag, miss the notification and
        // then sleep for good. The lock ends before the join because the thread needs the mutex to
        // return from its wait.
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
    thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    // References that outlive the cache are stale (EntryRef checks the generation), so every
    // entry goes, referenced or not.
    for (Entry* entry : entries_) DeleteLocked(entry);
    entries_.clear();
}

CachedFile::Entry* CachedFile::Context::Open(const char* path) {
    const u32 hash = CreateHash(path);
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), hash, ByHash());
    Entry* entry = nullptr;
    if (it != entries_.end() && (*it)->hash == hash) {
        entry = *it;
    } else {
        // The mutex stays held from the search to the insertion, so `it` remains valid and two
        // threads opening one new path cannot both load it. A path that does not open leaves
        // nothing in the table.
        File::HandleRef handle(path, true);
        if (!handle.IsOpen()) return nullptr;
        entry = new Entry();
        entry->hash = hash;
        entry->fileBytes = handle.Size();
        entry->buffer = Buffer(entry->fileBytes);
        if (entry->buffer.IsEmpty()) {
            // A failed entry is still inserted and counted, so later opens of the path get the
            // same failure, without a new read, until the entry is dropped.
            entry->status = STATUS_FAILED;  // Buffer has logged it
        } else if (!handle.Read(entry->buffer.data, entry->fileBytes)) {
            entry->status = STATUS_FAILED;
            host::Log("file read error : %s\n", path);
        } else {
            entry->handle = std::move(handle);
        }
        totalBytes_ += entry->buffer.capacity;
        entries_.insert(it, entry);
    }
    ++entry->count;
    // A new entry has stamp 0 and the counter starts at 1, so the first open stores 1 and leaves 2
    // for the next.
    if (entry->lastUse < useCounter_) entry->lastUse = useCounter_++;
    PollLocked(entry);
    signalled_ = true;
    // Waking the thread below the mark would only make it check and sleep again.
    const bool compact = totalBytes_ >= highWater_;
    lock.unlock();
    if (compact) wake_.notify_one();
    return entry;
}

void CachedFile::Context::AddRef(Entry* entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++entry->count;
}

void CachedFile::Context::Close(Entry* entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An entry at zero stays cached and can be reopened without a read. Nothing is signalled here,
    // so a release does not by itself start compaction.
    --entry->count;
}

const u8* CachedFile::Context::GetBuffer(Entry* entry, u32& size) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The file's size, not the buffer's: an empty file has a one-byte buffer.
    size = entry->fileBytes;
    // The pointer is used after the mutex is released; the caller's reference keeps it valid, as
    // Flush and compaction skip entries with a count above zero.
    return PollLocked(entry) == STATUS_READY ? entry->buffer.data : nullptr;
}

int CachedFile::Context::GetStatus(Entry* entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    return PollLocked(entry);
}

int CachedFile::Context::PollLocked(Entry* entry) {
    if (entry->status != STATUS_LOADING) return entry->status;
    u32 bytes = 0;
    const int result = entry->handle.Poll(bytes);
    if (result == File::WAIT_PENDING) return STATUS_LOADING;
    // A short read means the archive file ends inside the entry; half a file is no file.
    entry->status = (result == File::WAIT_DONE && bytes == entry->fileBytes) ? STATUS_READY : STATUS_FAILED;
    entry->handle.Close();
    return entry->status;
}

// The caller holds the mutex and must take the pointer out of entries_ itself.
void CachedFile::Context::DeleteLocked(Entry* entry) {
    entry->handle.Close();  // cancels and waits for a slice in flight
    totalBytes_ -= entry->buffer.capacity;
    delete entry;
}

void CachedFile::Context::Flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The partition is stable because the entries kept must stay in hash order for the binary
    // search in Open.
    auto kept = std::stable_partition(entries_.begin(), entries_.end(),
                                      [](const Entry* entry) { return entry->count > 0; });
    for (auto it = kept; it != entries_.end(); ++it) DeleteLocked(*it);
    entries_.erase(kept, entries_.end());
}

void CachedFile::Context::CompactLocked() {
    std::vector<Entry*> unreferenced;
    for (Entry* entry : entries_) {
        if (entry->count <= 0) unreferenced.push_back(entry);
    }
    std::sort(unreferenced.begin(), unreferenced.end(),
              [](const Entry* a, const Entry* b) { return a->lastUse < b->lastUse; });
    std::vector<Entry*> deleted;
    for (Entry* entry : unreferenced) {
        // With marks of 64 and 72 MiB, a total of 73 MiB and idle buffers of 5 MiB, the total goes
        // 73, 68, 63 and the loop ends after two. If referenced entries hold too much, the
        // candidates run out and the total stays above the mark.
        if (totalBytes_ < lowWater_) break;
        deleted.push_back(entry);
        DeleteLocked(entry);
    }
    // Sorted by address for the binary search below. These entries are already deleted, so the
    // pointers are compared but must not be followed.
    std::sort(deleted.begin(), deleted.end());
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&deleted](Entry* entry) {
                                      return std::binary_search(deleted.begin(), deleted.end(), entry);
                                  }),
                   entries_.end());

    // Stamps are renumbered from 1 in the same order: 5, 9 and 12 become 1, 2 and 3, and the next
    // is 4. A copy is sorted because entries_ must keep its hash order.
    std::vector<Entry*> byUse = entries_;
    std::sort(byUse.begin(), byUse.end(),
              [](const Entry* a, const Entry* b) { return a->lastUse < b->lastUse; });
    u32 stamp = 1;
    for (Entry* entry : byUse) entry->lastUse = stamp++;
    useCounter_ = stamp;
    ++compactions_;
}

void CachedFile::Context::ThreadMain() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The wait releases the mutex, but the compaction after it runs with the mutex held, so
        // opens and polls on other threads block until it ends.
        wake_.wait(lock, [this] { return !running_ || (signalled_ && totalBytes_ >= highWater_); });
        if (!running_) return;
        signalled_ = false;
        // host::Log is thread-safe, so the line is written from here.
        host::Log("begin compact : %d/%d", int(totalBytes_.load()), int(highWater_));
        CompactLocked();
        host::Log("end compact : %d/%d", int(totalBytes_.load()), int(highWater_));
    }
}

CachedFile::Stats CachedFile::Context::GetStats() {
    std::lock_guard<std::mutex> lock(mutex_);
    Stats stats;
    stats.totalBytes = totalBytes_;
    stats.useCounter = useCounter_;
    stats.compactions = compactions_;
    for (Entry* entry : entries_) {
        // Polling here means that taking statistics can itself move a finished load to ready or
        // failed.
        stats.entries.push_back({entry->hash, entry->count, entry->lastUse, PollLocked(entry),
                                 entry->fileBytes, entry->buffer.capacity});
    }
    return stats;
}

void CachedFile::Initialize() {
    Initialize(kLowWaterBytes, kHighWaterBytes);
}

void CachedFile::Initialize(u64 lowWaterBytes, u64 highWaterBytes) {
    // With a cache already running, the call does nothing and its marks are ignored.
    if (g_cache) return;
    g_cache = new Context(lowWaterBytes, highWaterBytes, ++g_cacheGeneration);
}

void CachedFile::Finalize() {
    delete g_cache;
    g_cache = nullptr;
}

void CachedFile::Flush() {
    if (g_cache) g_cache->Flush();
}

CachedFile::Stats CachedFile::GetStats() {
    return g_cache ? g_cache->GetStats() : Stats();
}

u32 CachedFile::CreateHash(const char* path) {
    u32 crc = 0;
    if (!path) return crc;
    // Folded bytes go to the CRC in runs; continuing a CRC gives the same value as one pass.
    u8 run[256];
    u32 length = 0;
    char previous = 0;
    for (const char* p = path; *p; ++p) {
        char c = *p == '\\' ? '/' : *p;
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        // `previous` outlives the run, so a doubled separator collapses even when a run ends
        // between its two halves. BG\/A.PIC is hashed as bg/a.pic.
        if (c == '/' && previous == '/') continue;
        previous = c;
        run[length++] = u8(c);
        if (length == sizeof(run)) {
            crc = CalcCRC(run, length, crc);
            length = 0;
        }
    }
    return CalcCRC(run, length, crc);
}

namespace {

// The cache an entry reference may use: the live one, and only if the entry came from it.
CachedFile::Context* Live(const void* entry, u32 generation) {
    return entry && g_cache && g_cache->generation == generation ? g_cache : nullptr;
}

}  // namespace

CachedFile::EntryRef::EntryRef(const char* path) {
    Open(path);
}

CachedFile::EntryRef::~EntryRef() {
    Close();
}

CachedFile::EntryRef::EntryRef(const EntryRef& other) {
    if (Context* cache = Live(other.entry_, other.generation_)) {
        cache->AddRef(other.entry_);
        entry_ = other.entry_;
        generation_ = other.generation_;
    }
}

CachedFile::EntryRef& CachedFile::EntryRef::operator=(const EntryRef& other) {
    if (this == &other) return *this;
    // The new reference is counted before the old one is released, so when both name one entry its
    // count does not touch zero.
    EntryRef copy(other);
    *this = std::move(copy);
    return *this;
}

CachedFile::EntryRef::EntryRef(EntryRef&& other) noexcept
    : entry_(other.entry_), generation_(other.generation_) {
    // The count moves with the pointer; the emptied source then releases nothing in its
    // destructor.
    other.entry_ = nullptr;
}

CachedFile::EntryRef& CachedFile::EntryRef::operator=(EntryRef&& other) noexcept {
    if (this != &other) {
        Close();
        entry_ = other.entry_;
        generation_ = other.generation_;
        other.entry_ = nullptr;
    }
    return *this;
}

bool CachedFile::EntryRef::Open(const char* path) {
    Entry* opened = g_cache ? g_cache->Open(path) : nullptr;
    // With the old reference dropped first, the count could reach zero and the compaction thread
    // could free the very entry being reopened.
    Close();
    entry_ = opened;
    generation_ = g_cache ? g_cache->generation : 0;
    return entry_ != nullptr;
}

void CachedFile::EntryRef::Close() {
    if (Context* cache = Live(entry_, generation_)) cache->Close(entry_);
    entry_ = nullptr;
}

const u8* CachedFile::EntryRef::GetBuffer(u32& size) {
    size = 0;
    Context* cache = Live(entry_, generation_);
    return cache ? cache->GetBuffer(entry_, size) : nullptr;
}

int CachedFile::EntryRef::GetStatus() {
    Context* cache = Live(entry_, generation_);
    return cache ? cache->GetStatus(entry_) : STATUS_FAILED;
}

}  // namespace rinto
