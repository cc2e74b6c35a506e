// The screens and tasks the story opens that are not built yet: each is the function its own
// screen replaces. The menus answer null, so the scene plays the error sound and the story goes
// on; the scenes a finished special story or scene replay returns to play the error sound and go
// to the title instead.
#pragma once

#include <functional>
#include <memory>

#include "app/Scene.h"
#include "app/Task.h"

namespace rinto {

class ADV;
struct GameData;

// Scene replay and special stories: what a finished story of theirs returns to.
SceneFactory CreateReplayMode(int selector);
SceneFactory CreateSpecial(int page);

}  // namespace rinto
