// Sets a system value. It waits in the context's pending list (a later value for the same index
// replaces it) until the next counted position of a live context or the story's end writes it
// into the save data. A replay does nothing: the save data already holds it.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::SSET : public ADV::Command {
public:
    SSET(ADV* scene, Context* context, const Scripter::ArgsSSET& args);
    int Skip() override { return Run(); }
    // A negative index is refused (logged once): the save data has no such value.
    int Run() override;

private:
    Scripter::ArgsSSET args_;
};

}  // namespace rinto
