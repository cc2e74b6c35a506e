/*
 * The constructor brings the game state into the event, Resume tests the replay target after that,
 * and Run changes the scene's mode.
 */
#include "adv/commands/EVBEGIN.h"

#include "adv/Context.h"

namespace rinto {

ADV::EVBEGIN::EVBEGIN(ADV* scene, Context* context, const Scripter::ArgsEVBEGIN& args)
    : Command(scene, context) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

int ADV::EVBEGIN::Resume() {
    return context_->CheckCmds() ? 0 : 1;
}

int ADV::EVBEGIN::Run() {
    scene_->SetModeBits(0);
    return 1;
}

}  // namespace rinto
