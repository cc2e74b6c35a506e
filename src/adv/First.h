// The scene's loading task: completes a new game's data (time stamp, selector 0, a new seed,
// position 0), waits for "/adv.txa" (going on without the buttons when it is missing), then
// makes the context and hands it to a SceneLoader. The scene gets no input meanwhile.
#pragma once

#include "adv/ADV.h"
#include "app/Task.h"
#include "save/GameData.h"
#include "storage/CachedFile.h"

namespace rinto {

class ADV::First : public Task {
public:
    static constexpr const char* kAtlasPath = "/adv.txa";

    First(ADV* scene, const GameData& data);

    bool IsKilled() override { return done_; }
    bool UI(bool /*active*/) override { return false; }
    void Update(float frames) override;

    const GameData& GetGameData() const { return data_; }

private:
    ADV* scene_;
    GameData data_;
    CachedFile::EntryRef atlas_;
    bool done_ = false;
};

}  // namespace rinto
