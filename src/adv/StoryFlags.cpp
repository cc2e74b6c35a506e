/*
 * Answers the same questions from two sources: members filled once by the copy, or g_saveData at
 * the moment of the call. A negative id counts as unread or unseen and is rejected before the cast
 * to u32, which would turn -1 into 4294967295.
 */
#include "adv/StoryFlags.h"

#include "save/AchieveData.h"
#include "save/SaveData.h"

namespace rinto {

std::shared_ptr<const StoryFlags> StoryFlags::Copy() {
    auto flags = std::make_shared<StoryFlags>();
    if (g_saveData) {
        flags->readFlags_ = g_saveData->achieve.readFlags;
        flags->choiceFlags_ = g_saveData->achieve.choiceFlags;
        flags->system_ = g_saveData->system;
        flags->skipReadOnly_ = g_saveData->config.skipReadOnly != 0;
    }
    return flags;
}

bool StoryFlags::IsMessageRead(int readId) const {
    return readId >= 0 && AchieveData::IsMarked(readFlags_, static_cast<u32>(readId));
}

bool StoryFlags::IsChoiceSeen(int flag) const {
    return flag >= 0 && AchieveData::IsMarked(choiceFlags_, static_cast<u32>(flag));
}

int StoryFlags::GetSystemValue(int index) const {
    return system_.GetValue(index);
}

bool StoryFlags::IsMessageReadNow(int readId) {
    return g_saveData && readId >= 0 &&
           AchieveData::IsMarked(g_saveData->achieve.readFlags, static_cast<u32>(readId));
}

bool StoryFlags::IsChoiceSeenNow(int flag) {
    return g_saveData && flag >= 0 &&
           AchieveData::IsMarked(g_saveData->achieve.choiceFlags, static_cast<u32>(flag));
}

int StoryFlags::GetSystemValueNow(int index) {
    return g_saveData ? g_saveData->system.GetValue(index) : 0;
}

bool StoryFlags::IsSkipReadOnlyNow() {
    // True without save data, which matches the initial value of skipReadOnly_, so a copy and a
    // live read agree.
    return !g_saveData || g_saveData->config.skipReadOnly != 0;
}

}  // namespace rinto
