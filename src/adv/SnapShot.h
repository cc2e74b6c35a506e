// A replay starting point: the machine's registers with pc and seed set back to the start of
// the instruction being decoded (so that a replay decodes it again), the game state before
// that command's decode, and the branch-history offset. Shared, read-only, between a context
// and its clones.
#pragma once

#include "adv/ADV.h"
#include "adv/GameState.h"
#include "base/Types.h"

namespace rinto {

struct ADV::SnapShot {
    Scripter::Regs regs;
    GameState state;
    u32 historyOffset = 0;
};

}  // namespace rinto
