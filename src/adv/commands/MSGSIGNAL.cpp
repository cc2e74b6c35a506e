/*
 * Acts on the live window only; the game state is not touched.
 */
#include "adv/commands/MSGSIGNAL.h"

#include "message/MessageLayer.h"

namespace rinto {

ADV::MSGSIGNAL::MSGSIGNAL(ADV* scene, Context* context, const Scripter::ArgsMSGSIGNAL& /*args*/)
    : Command(scene, context) {}

int ADV::MSGSIGNAL::Run() {
    scene_->GetMessageLayer()->Signal();
    return 1;
}

}  // namespace rinto
