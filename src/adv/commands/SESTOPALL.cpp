/*
 * The constructor decodes the stop for the record; Run names no channel, so it has none to refuse.
 */
#include "adv/commands/SESTOPALL.h"

#include "adv/Context.h"

namespace rinto {

ADV::SESTOPALL::SESTOPALL(ADV* scene, Context* context, const Scripter::ArgsSESTOPALL& args)
    : SoundCommand(scene, context), args_(args) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

int ADV::SESTOPALL::Run() {
    scene_->GetSEPlayer().StopAll(Fade(args_.fade));
    return 1;
}

}  // namespace rinto
