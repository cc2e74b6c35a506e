// Progress that must outlive the process: when the application goes to the background and when
// the player quits, the save data in memory (the last-played record, read flags, play time) is
// written on a worker, without an alert, while the GL thread goes on.
//
// Nothing is written until the save data in memory is the player's (SetReady: it was loaded, or
// there was no file to load), so that defaults standing in for a file not read yet can never
// replace it. Writes go through SaveStore, so they never overlap a save task's.
//
// Thread-safety: Begin, Finish and SetReady from the GL thread; IsReady and IsBusy from any.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "save/SaveFile.h"

namespace rinto {

class SaveData;

class ProgressSave {
public:
    static void SetReady(bool ready);
    static bool IsReady();

    // Copies `data` now and writes it to `directory` on the worker; returns at once. Nothing when
    // not ready. A copy still waiting behind a running write is replaced by this newer one.
    static void Begin(const std::string& directory, const SaveData& data);
    // Waits until every write begun has ended, at most `timeout`. True when they have; false when
    // the time ran out, and the worker is then left to finish on its own (a write cut short by
    // the end of the process leaves the old file whole).
    static bool Finish(std::chrono::milliseconds timeout);
    static bool IsBusy();
    // Writes done so far and the result of the last one (tests, the log).
    static uint64_t GetWriteCount();
    static SaveFile::Result GetLastResult();
};

}  // namespace rinto
