/*
 * Only the game state changes, in the constructor; Resume then tests the replay target against it.
 */
#include "adv/commands/EVEND.h"

#include "adv/Context.h"

namespace rinto {

ADV::EVEND::EVEND(ADV* scene, Context* context, const Scripter::ArgsEVEND& args) : Command(scene, context) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

int ADV::EVEND::Resume() {
    return context_->CheckCmds() ? 0 : 1;
}

}  // namespace rinto
