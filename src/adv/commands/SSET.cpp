/*
 * Run only queues the value in the context, so it does the same in live play and in look-ahead.
 */
#include "adv/commands/SSET.h"

#include "adv/Context.h"

namespace rinto {

ADV::SSET::SSET(ADV* scene, Context* context, const Scripter::ArgsSSET& args)
    : Command(scene, context), args_(args) {}

int ADV::SSET::Run() {
    if (args_.index < 0) {
        context_->LogOnce("SSET of a negative index refused");
        return 1;
    }
    context_->SetPendingValue(args_.index, args_.value);
    return 1;
}

}  // namespace rinto
