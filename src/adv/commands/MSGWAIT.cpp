/*
 * Polls the message window without changing it.
 */
#include "adv/commands/MSGWAIT.h"

#include "message/MessageLayer.h"

namespace rinto {

ADV::MSGWAIT::MSGWAIT(ADV* scene, Context* context, const Scripter::ArgsMSGWAIT& args)
    : Command(scene, context), args_(args) {}

int ADV::MSGWAIT::Run() {
    MessageLayer* message = scene_->GetMessageLayer();
    // Signal 2 skips this test; signal -1 must pass both tests.
    if (args_.signal < 0 && message->GetStatus() != 0) return 0;
    return message->IsRunning(args_.signal) ? 0 : 1;
}

}  // namespace rinto
