/*
 * Run sets the scene's wait once, then polls it.
 */
#include "adv/commands/WAIT.h"

namespace rinto {

ADV::WAIT::WAIT(ADV* scene, Context* context, const Scripter::ArgsWAIT& args)
    : Command(scene, context), args_(args) {}

int ADV::WAIT::Run() {
    if (!started_) {
        scene_->SetWait(args_.kind, args_.frames);
        started_ = true;
    }
    // Tested on each call, so skipping turned on midway ends the wait too.
    if (scene_->IsSkipEnabled(context_)) scene_->ClearWait();
    return scene_->IsWaiting() ? 0 : 1;
}

}  // namespace rinto
