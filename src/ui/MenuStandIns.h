// The menus and scenes the title and the story's system menu open that are not built yet: each
// is the function its own screen replaces. Until then each answers empty, and the caller plays
// the error sound and carries on where it was. The configuration menu is built: its factory is
// in ui/ConfigMenu.h, included here for the callers of the others.
#pragma once

#include <functional>
#include <memory>

#include "app/Scene.h"
#include "app/Task.h"
#include "ui/ConfigMenu.h"

namespace rinto {

// Name entry of the heroine.
std::unique_ptr<Task> CreateNameEntry(std::function<void(int)> done);
// Word list.
std::unique_ptr<Task> CreateWordList(std::function<void(int)> done);
// The extras hub (a scene): empty.
SceneFactory CreateOmakeMode(int item);

}  // namespace rinto
