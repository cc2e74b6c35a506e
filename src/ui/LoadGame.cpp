/*
 * Loads the save through SaveTask: the lambda reads the file, ErrorOf sorts the result into an
 * error or none, and Report hands the data to the callback.
 */
#include "ui/LoadGame.h"

#include <utility>

#include "app/PlatformServices.h"
#include "save/ProgressSave.h"
#include "save/SaveStore.h"
#include "ui/SaveAlert.h"

namespace rinto {

LoadGame::LoadGame(std::function<void(const SaveData&)> done) : LoadGame(std::move(done), GetDocumentDir()) {}

LoadGame::LoadGame(std::function<void(const SaveData&)> done, const std::string& directory)
    : SaveTask(
          "LoadGame", [directory](SaveData& data) { return SaveStore::Load(directory, data); }, SaveData()),
      done_(std::move(done)) {}

int LoadGame::ErrorOf(SaveFile::Result result) const {
    return ErrorFor(result);
}

int LoadGame::ErrorFor(SaveFile::Result result) {
    switch (result) {
        case SaveFile::RESULT_OK:
        // A missing file counts as success, so the defaults go on without an alert.
        case SaveFile::RESULT_NO_FILE:
            return ERROR_NONE;
        case SaveFile::RESULT_VERSION:
            return ERROR_VERSION;
        default:
            return ERROR_CORRUPT;
    }
}

int LoadGame::MessageOf(int error) const {
    return MessageFor(error);
}

void LoadGame::Report(int error) {
    SaveData& data = GetData();
    // A failed read may leave the data partly filled, so defaults replace it before the callback
    // sees it.
    if (error != ERROR_NONE) data.Reset();
    if (done_) done_(data);
    // Comes after the callback, which must have taken the data before progress saves may replace
    // the file.
    ProgressSave::SetReady(true);
}

std::unique_ptr<Task> CreateLoadGame(std::function<void(const SaveData&)> done) {
    return std::make_unique<LoadGame>(std::move(done), GetDocumentDir());
}

}  // namespace rinto
