/*
 * Run marks the word in the save data and shows the notice only if Mark returns true.
 */
#include "adv/commands/TIPS.h"

#include "adv/Context.h"
#include "save/AchieveData.h"
#include "save/SaveData.h"

namespace rinto {

ADV::TIPS::TIPS(ADV* scene, Context* context, const Scripter::ArgsTIPS& args)
    : Command(scene, context), args_(args) {}

int ADV::TIPS::Run() {
    if (args_.tips < 0) {
        context_->LogOnce("TIPS of a negative id refused");
        return 1;
    }
    // Ids are doubled, so id 3 marks flag 6.
    if (g_saveData && AchieveData::Mark(g_saveData->achieve.tipsFlags, 2u * static_cast<u32>(args_.tips))) {
        scene_->ShowTips();
    }
    return 1;
}

}  // namespace rinto
