// Writes a copy of the save data to the save file (SaveStore), as a modal task; on failure it
// shows the write-failed alert and reports after the player confirmed it.
//
// The copy is taken at construction: later changes to g_saveData do not reach this save. Every
// failure is an error, never a success: a failed open, write, flush, sync, close or rename, a
// record the format cannot hold, a key setting that is not a key, a write refused while a damaged
// file could not be kept aside. The previous file is then left as it was.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/SaveTask.h"

namespace rinto {

class SaveGame : public SaveTask {
public:
    enum ERROR { ERROR_WRITE = 0 };

    // Writes to the document directory. `done` gets true after a successful write and false once
    // the failure alert was confirmed.
    SaveGame(std::function<void(bool)> done, const SaveData& data);
    SaveGame(std::function<void(bool)> done, const SaveData& data, const std::string& directory);

private:
    int ErrorOf(SaveFile::Result result) const override;
    int MessageOf(int error) const override;
    void Report(int error) override;

    std::function<void(bool)> done_;
};

std::unique_ptr<Task> CreateSaveGame(std::function<void(bool)> done, const SaveData& data);

}  // namespace rinto
