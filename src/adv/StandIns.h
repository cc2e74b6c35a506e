// The screens and tasks the story opens that are not built yet: each is the function its own
// screen replaces. The menus answer null, so the scene plays the error sound and the story goes
// on. The save task is a plain one: it writes the save file on a worker and reports whether that
// worked.
#pragma once

#include <functional>
#include <memory>

#include "app/Scene.h"
#include "app/Task.h"

namespace rinto {

class ADV;
class SaveData;
struct GameData;

// Save menu.
std::unique_ptr<Task> CreateSaveMenu(std::function<void(int)> done, const GameData& data);
// Writes `data` (copied now) to the save file in the document directory on a worker thread;
// `done` gets true on success, on the GL thread. Takes the input away while it runs.
std::unique_ptr<Task> CreateSaveGame(std::function<void(bool)> done, const SaveData& data);

}  // namespace rinto
