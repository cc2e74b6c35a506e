// A chapter start: counts a position, makes the pending save information current and brings
// the last-played record up to date. Replays stop here at the target; look-ahead stops here.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::AUTOSAVE : public ADV::Command {
public:
    AUTOSAVE(ADV* scene, Context* context, const Scripter::ArgsAUTOSAVE& args);
    int Resume() override;
    int Skip() override { return 0; }
    int Run() override;
};

}  // namespace rinto
