// The scene that start-up hands over to once everything is downloaded, mounted and loaded (the
// save data included): the title screen, unless a caller sets another (the story itself for the
// player's automation flags). GL thread only.
#pragma once

#include <functional>

#include "app/Scene.h"

namespace rinto {

// An empty factory restores the default.
void SetSceneAfterFirstBoot(SceneFactory factory);
// `next` is asked only at the hand-over, so that it can decide from the loaded save data; an
// empty answer ends the run with status 1 (`next` logs why).
void DecideSceneAfterFirstBoot(std::function<SceneFactory()> next);
SceneFactory GetSceneAfterFirstBoot();
// Switches to that scene, or ends the run when there is none.
void EnterSceneAfterFirstBoot();

}  // namespace rinto
