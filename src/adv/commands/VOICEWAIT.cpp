/*
 * Run polls the status on each call; a mask of 0 finishes at once.
 */
#include "adv/commands/VOICEWAIT.h"

namespace rinto {

ADV::VOICEWAIT::VOICEWAIT(ADV* scene, Context* context, const Scripter::ArgsVOICEWAIT& args)
    : SoundCommand(scene, context), args_(args) {}

int ADV::VOICEWAIT::Run() {
    return (scene_->GetVoicePlayer().GetStatus() & args_.mask) == 0 ? 1 : 0;
}

}  // namespace rinto
