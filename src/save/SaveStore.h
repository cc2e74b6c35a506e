// The process's one way to the save file of the document directory: the save and load tasks and
// the progress saves all go through here.
//
// Every write, and the keep-aside of a damaged file, holds one process-wide lock, so two saves
// never overlap (the configuration menu and the story's end can both save) and none runs while a
// file is being put aside. Writes are ordered by the moment their copy was taken: a copy older
// than the one already written is not written again over it.
//
// A file that exists but cannot be used (unreadable, corrupt, or of a newer version) is renamed to
// "SAVEDATA.bad" before the caller falls back to defaults, so that the next save cannot destroy
// it. When that rename fails, every later write is refused for the rest of the process instead.
//
// Thread-safety: every function may be called from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "save/SaveFile.h"

namespace rinto {

class SaveData;

class SaveStore {
public:
    static constexpr const char* kBadFileName = "SAVEDATA.bad";

    // The place of a copy in the order of copies; take it when the copy is made.
    static uint64_t TakeTicket();

    // Writes `data`, a copy taken with `ticket`, as `directory` + "SAVEDATA" (SaveFile::Save). A
    // copy older than the last one written is skipped and reports RESULT_OK: the file already
    // holds a later state. RESULT_WRITE_ERROR, untried, while a damaged file could not be kept
    // aside.
    static SaveFile::Result Write(const std::string& directory, const SaveData& data, uint64_t ticket);

    // Reads `directory` + "SAVEDATA" into `data` (replaced only on RESULT_OK). On RESULT_CORRUPT,
    // RESULT_VERSION and RESULT_READ_ERROR the file has been kept aside (or, failing that, writes
    // are refused from now on) when this returns.
    static SaveFile::Result Load(const std::string& directory, SaveData& data);

    // True once a damaged file could not be kept aside.
    static bool AreWritesRefused();
    // Forgets the refusal and the order of copies (tests).
    static void Reset();

private:
    static void KeepAside(const std::string& directory);
};

}  // namespace rinto
