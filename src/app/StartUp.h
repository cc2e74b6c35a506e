// The start-up the first-boot scene will replace: mounts every archive of the mount table from
// the folder of the setting "asset-dir", loads in order the system font, the system atlas, the
// system sounds, the message, effect and small-character atlases and the scenario into their
// globals, reads the save file into g_saveData, and then switches to the scene `next` gives
// (null: the player quits with status 1; `next` has logged why). A missing or broken file is
// logged and the game goes on without it. GL thread only.
#pragma once

#include <functional>

#include "app/Scene.h"

namespace rinto {

SceneFactory CreateStartUp(std::function<SceneFactory()> next);

}  // namespace rinto
