// A story scene with the demo's archives mounted once per suite: its pictures, bust-ups, masks,
// font and atlases, and a patch archive of what the demo lacks (a damaged mask,
// "/mask/broken.msk"). Needs the demo's archives built (rinto-game-assets).
#pragma once

#include "SceneFixture.h"

namespace rinto::test {

class DemoSceneFixture : public SceneFixture {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
};

}  // namespace rinto::test
