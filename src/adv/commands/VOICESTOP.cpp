/*
 * Run stops the voice even while skipping, and finishes in the same call.
 */
#include "adv/commands/VOICESTOP.h"

namespace rinto {

ADV::VOICESTOP::VOICESTOP(ADV* scene, Context* context, const Scripter::ArgsVOICESTOP& /*args*/)
    : SoundCommand(scene, context) {}

int ADV::VOICESTOP::Run() {
    scene_->GetVoicePlayer().Stop();
    return 1;
}

}  // namespace rinto
