// Names the save position: the text becomes the save title from the next chapter start on.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::SAVEINFO : public ADV::Command {
public:
    SAVEINFO(ADV* scene, Context* context, const Scripter::ArgsSAVEINFO& args);
    int Run() override { return 1; }
};

}  // namespace rinto
