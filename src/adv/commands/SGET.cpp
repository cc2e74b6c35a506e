#include "adv/commands/SGET.h"

#include "adv/Context.h"

namespace rinto {

ADV::SGET::SGET(ADV* scene, Context* context, const Scripter::ArgsSGET& args)
    : Command(scene, context), args_(args) {}

int ADV::SGET::Run() {
    // The value still goes into the history, so a replay reads what was played.
    if (args_.index < 0) context_->LogOnce("SGET of a negative index reads 0");
    int value = 0;
    if (!context_->GetPendingValue(args_.index, value)) value = context_->GetSystemValue(args_.index);
    context_->WriteSystemValue(value);
    context_->GetRegs().SetValue(args_.reg, static_cast<short>(value));
    return 1;
}

int ADV::SGET::Resume() {
    context_->GetRegs().SetValue(args_.reg, static_cast<short>(context_->ReadSystemValue()));
    return 1;
}

}  // namespace rinto
