// The end of the story: once the screen is quiet (the window closed, the 30-frame wait over, no
// wipe, no task in the pool) the pending system values are written and the scene saves and
// leaves. It never finishes: the scene is replaced while it stays current, and replays and
// look-ahead stop at it.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::EXIT : public ADV::Command {
public:
    EXIT(ADV* scene, Context* context, const Scripter::ArgsEXIT& args);
    int Resume() override { return 0; }
    int Skip() override { return 0; }
    int Run() override;

private:
    int phase_ = 0;
};

}  // namespace rinto
