/*
 * Puts one process-wide mutex, and the state it guards, around SaveFile's read and write. A saver
 * draws a ticket with its copy and hands both to Write, which drops the copy if a later ticket has
 * already reached the file. Load moves an unusable file out of the way through KeepAside under the
 * same lock, and a failed move sets the flag that Write tests first.
 */
#include "save/SaveStore.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "host/Log.h"

namespace rinto {
namespace {

// Never destroyed: a write still running when the process ends must not meet a destroyed lock.
struct Shared {
    std::mutex mutex;
    uint64_t lastWritten = 0;  // under the mutex
    std::atomic<bool> refused{false};
    // Starts at 1, so the first copy is always newer than the initial lastWritten of 0.
    std::atomic<uint64_t> nextTicket{1};
};

Shared& GetShared() {
    static Shared* shared = new Shared;
    return *shared;
}

}  // namespace

uint64_t SaveStore::TakeTicket() {
    return GetShared().nextTicket.fetch_add(1, std::memory_order_relaxed);
}

SaveFile::Result SaveStore::Write(const std::string& directory, const SaveData& data, uint64_t ticket) {
    Shared& shared = GetShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.refused.load(std::memory_order_relaxed)) {
        host::Log("SaveStore : not saved; the damaged save file could not be kept aside\n");
        return SaveFile::RESULT_WRITE_ERROR;
    }
    // With ticket 7 on disk, 6 is dropped, while 7 itself may be written again.
    if (ticket < shared.lastWritten) return SaveFile::RESULT_OK;
    const SaveFile::Result result = SaveFile::Save(directory, data);
    // A failed save leaves the mark alone, so an older copy still waiting for the lock can be
    // written.
    if (result == SaveFile::RESULT_OK) shared.lastWritten = ticket;
    return result;
}

SaveFile::Result SaveStore::Load(const std::string& directory, SaveData& data) {
    // Held from the read to the keep-aside: a save in between would otherwise be put aside.
    std::lock_guard<std::mutex> lock(GetShared().mutex);
    const SaveFile::Result result = SaveFile::Load(directory, data);
    if (result == SaveFile::RESULT_CORRUPT || result == SaveFile::RESULT_VERSION ||
        result == SaveFile::RESULT_READ_ERROR) {
        KeepAside(directory);
    }
    return result;
}

// Must not lock: Load already holds the mutex, which is not recursive.
void SaveStore::KeepAside(const std::string& directory) {
    const std::string path = SaveFile::PathIn(directory, SaveFile::kFileName);
    const std::string bad = SaveFile::PathIn(directory, kBadFileName);
    if (std::rename(path.c_str(), bad.c_str()) == 0) {
        host::Log("SaveStore : the save file that could not be used is kept as %s\n", bad.c_str());
        return;
    }
    // Without a file there is nothing to protect, so saving stays allowed.
    if (errno == ENOENT) return;
    host::Log("SaveStore : the save file could not be kept as %s (%s); saving is refused\n", bad.c_str(),
              std::strerror(errno));
    GetShared().refused.store(true, std::memory_order_relaxed);
}

bool SaveStore::AreWritesRefused() {
    return GetShared().refused.load(std::memory_order_relaxed);
}

void SaveStore::Reset() {
    Shared& shared = GetShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.lastWritten = 0;
    shared.refused.store(false, std::memory_order_relaxed);
}

}  // namespace rinto
