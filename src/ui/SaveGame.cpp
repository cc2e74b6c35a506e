/*
 * Gives SaveTask its writing step and turns the step's result into one error, one message and a
 * yes-or-no report to the caller.
 */
#include "ui/SaveGame.h"

#include <utility>

#include "app/PlatformServices.h"
#include "save/SaveStore.h"
#include "ui/SaveAlert.h"

namespace rinto {

SaveGame::SaveGame(std::function<void(bool)> done, const SaveData& data)
    : SaveGame(std::move(done), data, GetDocumentDir()) {}

// The ticket is taken while the task is constructed and kept in the lambda, so it marks when the
// save was requested, not when the write runs.
SaveGame::SaveGame(std::function<void(bool)> done, const SaveData& data, const std::string& directory)
    : SaveTask(
          "SaveGame",
          [directory, ticket = SaveStore::TakeTicket()](SaveData& copy) {
              return SaveStore::Write(directory, copy, ticket);
          },
          data),
      done_(std::move(done)) {}

int SaveGame::ErrorOf(SaveFile::Result result) const {
    return result == SaveFile::RESULT_OK ? ERROR_NONE : ERROR_WRITE;
}

int SaveGame::MessageOf(int /*error*/) const {
    return SAVE_MESSAGE_WRITE_FAILED;
}

void SaveGame::Report(int error) {
    if (done_) done_(error == ERROR_NONE);
}

std::unique_ptr<Task> CreateSaveGame(std::function<void(bool)> done, const SaveData& data) {
    return std::make_unique<SaveGame>(std::move(done), data);
}

}  // namespace rinto
