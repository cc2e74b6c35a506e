/*
 * Run finishes once the screen layer holds no wiper, whichever command set it.
 */
#include "adv/commands/WIPEWAIT.h"

#include "layers/ScreenLayer.h"

namespace rinto {

ADV::WIPEWAIT::WIPEWAIT(ADV* scene, Context* context, const Scripter::ArgsWIPEWAIT& /*args*/)
    : Command(scene, context) {}

int ADV::WIPEWAIT::Run() {
    return scene_->GetScreenLayer()->GetWiper() ? 0 : 1;
}

}  // namespace rinto
