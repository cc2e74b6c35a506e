// The menus and scenes the title and the story's system menu open that are not built yet: each
// is the function its own screen replaces. Until then each answers empty, and the caller plays
// the error sound and carries on where it was. The configuration menu is built: its factory is
// in ui/ConfigMenu.h, included here for the callers of the others.
#pragma once

#include <functional>
#include <memory>

#include "app/Task.h"
#include "ui/ConfigMenu.h"

namespace rinto {

// Load menu: `done` gets 1 once it has closed.
std::unique_ptr<Task> CreateLoadMenu(std::function<void(int)> done);

}  // namespace rinto
