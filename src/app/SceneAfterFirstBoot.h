// The scene the first-boot scene hands over to once everything is downloaded, mounted and
// loaded: the title screen in the finished game. Until a caller sets another, the start scene.
// GL thread only.
#pragma once

#include "app/Scene.h"

namespace rinto {

// An empty factory restores the default.
void SetSceneAfterFirstBoot(SceneFactory factory);
SceneFactory GetSceneAfterFirstBoot();

}  // namespace rinto
