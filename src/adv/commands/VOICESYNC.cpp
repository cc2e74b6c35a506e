#include "adv/commands/VOICESYNC.h"

#include "message/MessageLayer.h"

namespace rinto {
namespace {

// Status bit 1 of the voice player: a voice plays (bit 0 alone is still starting).
constexpr int kVoicePlaying = 2;

}  // namespace

ADV::VOICESYNC::VOICESYNC(ADV* scene, Context* context, const Scripter::ArgsVOICESYNC& args)
    : SoundCommand(scene, context), args_(args) {}

int ADV::VOICESYNC::Run() {
    const VoicePlayer& voice = scene_->GetVoicePlayer();
    unsigned long long milliseconds = 0;
    if (voice.GetStatus() & kVoicePlaying) {
        milliseconds = voice.GetTime();
    } else if (!scene_->GetMessageLayer()->GetVoiceTime(milliseconds)) {
        return 1;
    }
    return HasReachedFrame(milliseconds, args_.frame) ? 1 : 0;
}

}  // namespace rinto
