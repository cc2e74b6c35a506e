/*
 * Closes the screen and the music together, then switches to the story scene with new game data at
 * position 0 of the chosen selector.
 */
#include "ui/StoryStart.h"

#include "adv/ADV.h"
#include "app/Application.h"
#include "app/UpdateTask.h"
#include "base/RunSeed.h"
#include "graphics/Mover.h"
#include "save/RTC.h"
#include "save/SaveData.h"
#include "sound/BGMPlayer.h"

namespace rinto {
namespace {

constexpr float kCloseFrames = 120;
constexpr unsigned kDecelerate = 2;

}  // namespace

std::unique_ptr<Task> CreateStoryStart(int selector, Mover& black, Mover& bands) {
    if (g_bgmPlayer) g_bgmPlayer->Stop(static_cast<int>(kCloseFrames));
    black.Start(1, kCloseFrames, Mover::FLAG_INTERRUPT);
    bands.Start(1, kCloseFrames, Mover::FLAG_INTERRUPT | kDecelerate);
    // The task only watches the movers and does not advance them, so their owner must keep
    // updating them or the story never starts. Time and seed are taken once the screen has closed.
    return std::make_unique<UpdateTask>([selector, &black, &bands](float) {
        if (black.IsMoving() || bands.IsMoving()) return true;
        GameData data;
        data.used = true;
        data.SetTime(GetRTC());
        data.selector = static_cast<s16>(selector);
        data.seed = static_cast<u16>(RunSeed::Draw());
        data.position = 0;
        ChangeScene(CreateADV(data));
        return false;
    });
}

}  // namespace rinto
