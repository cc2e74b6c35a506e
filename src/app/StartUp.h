// The start-up of developers' runs and tests, in place of the first boot's downloads: mounts
// every archive of the mount table from the folder of the setting "asset-dir", loads in order
// the system font, the system atlas, the system sounds, the message, effect and small-character
// atlases and the scenario into their globals, reads the save file into g_saveData (LoadGame,
// with its alerts), and then hands over to the scene after first boot. A missing or broken
// resource is logged and the game goes on without it. GL thread only.
#pragma once

#include "app/Scene.h"

namespace rinto {

SceneFactory CreateStartUp();

}  // namespace rinto
