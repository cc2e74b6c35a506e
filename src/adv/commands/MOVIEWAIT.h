// Waits for the movies of the addressed layers: kind 1 while one still prepares, kind 2 while
// one still plays; other kinds and layers that are not movies do not wait.
#pragma once

#include "adv/Command.h"
#include "adv/LayerTargets.h"

namespace rinto {

class ADV::MOVIEWAIT : public ADV::Command {
public:
    enum : int { KIND_PREPARE = 1, KIND_PLAYING = 2 };

    MOVIEWAIT(ADV* scene, Context* context, const Scripter::ArgsMOVIEWAIT& args);
    int Run() override;

private:
    LayerTargets targets_;
    int kind_ = 0;
};

}  // namespace rinto
