/*
 * The constructor updates the game state; Run sends the close once and then polls.
 */
#include "adv/commands/MSGCLOSE.h"

#include "adv/Context.h"
#include "message/MessageLayer.h"

namespace rinto {

ADV::MSGCLOSE::MSGCLOSE(ADV* scene, Context* context, const Scripter::ArgsMSGCLOSE& args)
    : Command(scene, context), args_(args) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

int ADV::MSGCLOSE::Run() {
    MessageLayer* message = scene_->GetMessageLayer();
    if (!started_) {
        message->Close(!scene_->IsSkipEnabled(context_));
        started_ = true;
    }
    // Without the wait flag this finishes on the first call, even with the window still closing.
    return args_.wait && message->GetStatus() != 0 ? 0 : 1;
}

}  // namespace rinto
