/*
 * Offers the enabled choices and stores the answer in a script register. A replay takes the answer
 * from the record through Resume, while live play shows the layer in Run and records the answer
 * through Take. Both set the register and count one position, which must stay equal for replays to
 * stop in the right place.
 */
#include "adv/commands/SELECT.h"

#include <algorithm>
#include <string>
#include <vector>

#include "adv/Context.h"
#include "base/SJIS.h"
#include "base/UTF.h"
#include "message/SelectLayer.h"
#include "save/AchieveData.h"
#include "save/SaveData.h"

namespace rinto {

ADV::SELECT::SELECT(ADV* scene, Context* context, const Scripter::ArgsSELECT& args)
    : Command(scene, context), args_(args) {
    StoryDecoder::Decode(context->GetState(), *context, args, choices_);
}

bool ADV::SELECT::PassEmpty() {
    if (choices_.count > 0) return false;
    context_->LogOnce("SELECT without an enabled item passed");
    // -1 cannot be mistaken for an item index, which starts at 0.
    context_->GetRegs().SetValue(args_.reg, -1);
    return true;
}

int ADV::SELECT::Resume() {
    // Tested before answering: a target reached here leaves the choice open for Run to show.
    if (choices_.counted && context_->CheckCmds()) return 0;
    if (PassEmpty()) return 1;
    const int cursor = context_->ReadSelectItem(choices_.count);
    context_->GetRegs().SetValue(args_.reg, static_cast<short>(choices_.items[cursor]));
    ++context_->GetState().position;
    if (!context_->CheckCmds()) return 1;
    // The target lies just after the answer, so Run must finish without asking again.
    answered_ = true;
    return 0;
}

void ADV::SELECT::Take(int cursor) {
    // The cursor counts enabled items only: with items 0 and 2 enabled, cursor 1 is item 2. The
    // register then gets 2, the select record 1 and the choice value 3.
    const int item = choices_.items[cursor];
    if (g_saveData) {
        AchieveData& achieve = g_saveData->achieve;
        if (args_.setId >= 0) AchieveData::Mark(achieve.choiceFlags, static_cast<u32>(args_.setId + item));
        if (args_.recordIndex >= 0)
            AchieveData::SetValue(achieve.choiceValues, static_cast<u32>(args_.recordIndex), item + 1);
    }
    context_->GetRegs().SetValue(args_.reg, static_cast<short>(item));
    context_->WriteSelectItem(cursor);
    ++context_->GetState().position;
    context_->UpdateLastData();
    answered_ = true;
}

int ADV::SELECT::Run() {
    if (answered_) return 1;
    if (PassEmpty()) return 1;
    SelectLayer* select = scene_->GetSelectLayer();
    if (!started_) {
        std::vector<std::string> texts;
        texts.reserve(static_cast<size_t>(choices_.count));
        for (int k = 0; k < choices_.count; ++k) {
            const char* text = args_.items[choices_.items[k]];
            texts.push_back(UTF::ToUTF8(SJIS::ToUTF16(text ? text : "")));
        }
        select->Start(texts, choices_.attributes);
        context_->UpdateLastData();
        started_ = true;
    }
    if (select->GetStatus() != 0) return 0;
    // PassEmpty has ensured a count above 0, which clamp needs for a valid range.
    Take(std::clamp(select->GetCursorPos(), 0, choices_.count - 1));
    return 1;
}

}  // namespace rinto
