// An event starts: counts a position and turns auto and skip mode off. Until its EVEND the
// scene hides its buttons, shows the "skip" banner on a tap and lets a long press or a
// downward fling skip to the event's end.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::EVBEGIN : public ADV::Command {
public:
    EVBEGIN(ADV* scene, Context* context, const Scripter::ArgsEVBEGIN& args);
    int Resume() override;
    int Run() override;
};

}  // namespace rinto
