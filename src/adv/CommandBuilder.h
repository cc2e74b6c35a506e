// The scene's listener without a scene: builds the same commands in the same contexts, for
// replays and look-ahead that run outside a scene (tests, benchmarks, tools). Only Resume and
// Skip may step what it builds; Run needs the scene.
#pragma once

#include "adv/ADV.h"
#include "script/StoryCommandListener.h"

namespace rinto {

class ADV::CommandBuilder : public StoryCommandListener<ADV::CommandBuilder> {
public:
    template <class Args>
    void OnCommand(Scripter* scripter, const Args& args);
};

}  // namespace rinto
