// The host's start scene: the first scene until the first-boot scene replaces it. It shows the
// debug overlay (version, frame layout, frame statistics, the last touch, the keys held and the
// wheel) and answers taps with a marker and a sound, so a run can be checked by eye or from
// screenshots.
#pragma once

#include "app/Scene.h"

namespace rinto {

SceneFactory CreateStartScene();

}  // namespace rinto
