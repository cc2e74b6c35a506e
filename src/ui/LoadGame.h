// Reads the save file (SaveStore) as a modal task and hands the data to its callback: what the
// file holds, defaults when there is none, or defaults once the player confirmed the alert of a
// file that could not be used (the version alert for a newer file, the corrupt alert for a
// damaged or unreadable one, or when this build's key setting is not a key). A file that could
// not be used has been kept as "SAVEDATA.bad" by then, so the next save cannot destroy it.
//
// Once the callback has run, the data in memory is the player's and progress saves may replace
// the file (ProgressSave::SetReady).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/SaveTask.h"

namespace rinto {

class LoadGame : public SaveTask {
public:
    enum ERROR { ERROR_VERSION = 0, ERROR_CORRUPT = 1 };

    // Reads from the document directory; `done` runs on the GL thread.
    explicit LoadGame(std::function<void(const SaveData&)> done);
    LoadGame(std::function<void(const SaveData&)> done, const std::string& directory);

    // The error a read result stands for (damaged, unreadable, and unreadable with the key this
    // build has are all ERROR_CORRUPT), and the alert message (SAVE_MESSAGE) of an error.
    static int ErrorFor(SaveFile::Result result);
    static int MessageFor(int error) { return error + 1; }

private:
    int ErrorOf(SaveFile::Result result) const override;
    int MessageOf(int error) const override;
    void Report(int error) override;

    std::function<void(const SaveData&)> done_;
};

std::unique_ptr<Task> CreateLoadGame(std::function<void(const SaveData&)> done);

}  // namespace rinto
