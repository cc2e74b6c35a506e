/*
 * Constructing the command decodes its arguments into the game state, so that must happen before
 * Resume tests the replay position; Run adds only the live effects.
 */
#include "adv/commands/AUTOSAVE.h"

#include "adv/Context.h"
#include "adv/RouteCheck.h"

namespace rinto {

ADV::AUTOSAVE::AUTOSAVE(ADV* scene, Context* context, const Scripter::ArgsAUTOSAVE& args)
    : Command(scene, context) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

int ADV::AUTOSAVE::Resume() {
    return context_->CheckCmds() ? 0 : 1;
}

int ADV::AUTOSAVE::Run() {
    RouteCheck::AtChapterStart(*scene_);
    context_->UpdateLastData();
    return 1;
}

}  // namespace rinto
