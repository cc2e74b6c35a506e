/*
 * Leaves the story in two phases driven by repeated Run calls: phase 0 starts the shutdown once,
 * phase 1 polls until everything has settled.
 */
#include "adv/commands/EXIT.h"

#include "adv/Context.h"
#include "layers/ScreenLayer.h"
#include "message/MessageLayer.h"

namespace rinto {

ADV::EXIT::EXIT(ADV* scene, Context* context, const Scripter::ArgsEXIT& args) : Command(scene, context) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

int ADV::EXIT::Run() {
    if (phase_ == 0) {
        scene_->SetExiting(true);
        scene_->SetModeBits(0);
        scene_->GetMessageLayer()->Close(true);
        scene_->GetVoicePlayer().Stop();
        scene_->GetSEPlayer().Clean();
        scene_->GetSEPlayer().StopAll(0);
        scene_->SetWait(0, 30);
        phase_ = 1;
    }
    // The first call falls through to this test at once.
    if (phase_ == 1) {
        if (scene_->IsWaiting() || scene_->GetMessageLayer()->GetStatus() != 0 ||
            scene_->GetScreenLayer()->GetWiper() || scene_->GetTaskPool().TaskCount() > 0) {
            return 0;
        }
        context_->FlushSysData();
        // Set before leaving, so a further Run matches neither phase and cannot exit twice.
        phase_ = -1;
        scene_->ExitGame();
    }
    return 0;
}

}  // namespace rinto
