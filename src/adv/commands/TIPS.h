// A word of the word list met in the story: marks it and, the first time, slides in the tips
// notice. Negative ids are refused (logged once).
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::TIPS : public ADV::Command {
public:
    TIPS(ADV* scene, Context* context, const Scripter::ArgsTIPS& args);
    int Run() override;

private:
    Scripter::ArgsTIPS args_;
};

}  // namespace rinto
