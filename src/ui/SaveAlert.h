// The alerts of the save and load tasks: the three messages and the one-button dialog that shows
// them. GL thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/Task.h"
#include "ui/AlertDialogParam.h"

namespace rinto {

enum SAVE_MESSAGE {
    SAVE_MESSAGE_WRITE_FAILED = 0,  // SaveGame's only error
    SAVE_MESSAGE_VERSION = 1,       // LoadGame error 0
    SAVE_MESSAGE_CORRUPT = 2,       // LoadGame error 1
    SAVE_MESSAGE_COUNT
};

// Message markup ("@r" breaks a line); "" outside the table.
const char* GetSaveMessage(int index);

// A dialog's two calls (phase 0 when answered, phase 1 once it has gone) as one: `confirmed` runs
// once, at the first phase 1, however often the callback is copied or called.
AlertDialogParam::Callback ConfirmOnClose(std::function<void()> confirmed);

// An alert dialog with the message and the single confirm button; `confirmed` runs once, after
// the dialog has closed. The dialog takes the input away while it is open.
std::unique_ptr<Task> CreateSaveAlert(const std::string& message, std::function<void()> confirmed);

// Test seam: what makes the dialog from its parameters (CreateAlertDialog). Null restores it.
using SaveAlertFactory = std::unique_ptr<Task> (*)(const AlertDialogParam& param);
void SetSaveAlertFactory(SaveAlertFactory factory);

}  // namespace rinto
