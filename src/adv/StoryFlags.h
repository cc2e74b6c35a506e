// What decoding and looking ahead read from the save data: the read-message and seen-choice
// flags, the system values and the skip-read-only switch. Without a copy the context reads
// g_saveData as it is now (GL thread only); a context stepped on a worker gets a copy taken on
// the GL thread before the worker starts, since the GL thread keeps writing the save data.
#pragma once

#include <memory>
#include <vector>

#include "base/Types.h"
#include "save/SystemData.h"

namespace rinto {

class StoryFlags {
public:
    // A copy of g_saveData now (all clear without save data). GL thread only.
    static std::shared_ptr<const StoryFlags> Copy();

    bool IsMessageRead(int readId) const;
    bool IsChoiceSeen(int flag) const;
    int GetSystemValue(int index) const;
    bool IsSkipReadOnly() const { return skipReadOnly_; }

    // The same questions of g_saveData itself. GL thread only.
    static bool IsMessageReadNow(int readId);
    static bool IsChoiceSeenNow(int flag);
    static int GetSystemValueNow(int index);
    static bool IsSkipReadOnlyNow();

private:
    std::vector<u32> readFlags_;
    std::vector<u32> choiceFlags_;
    SystemData system_;
    bool skipReadOnly_ = true;
};

}  // namespace rinto
