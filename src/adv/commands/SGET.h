// Reads a system value into a register: the value of a pending SSET for that index, else the
// save data's. Live play and look-ahead record it in the branch history; a replay takes it from
// there instead, so it follows the path that was played. A negative index reads 0 (logged once).
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::SGET : public ADV::Command {
public:
    SGET(ADV* scene, Context* context, const Scripter::ArgsSGET& args);
    int Resume() override;
    int Skip() override { return Run(); }
    int Run() override;

private:
    Scripter::ArgsSGET args_;
};

}  // namespace rinto
