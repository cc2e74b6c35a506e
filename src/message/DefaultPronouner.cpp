#include "message/DefaultPronouner.h"

#include "save/SaveData.h"

namespace rinto {

std::string DefaultPronouner::Transform(MessageTextParser*, char32_t selector) {
    if (selector != '0' && selector != '1') return "？？？";
    return GetName(selector == '0' ? 0 : 1);
}

std::string DefaultPronouner::GetName(int index) const {
    if (kept_) return names_[index];
    // Before the save data exist (early start-up, tools) the default names stand in.
    return g_saveData ? g_saveData->names[index] : SaveData::defaultName[index];
}

void DefaultPronouner::KeepNames() {
    kept_ = false;
    for (int i = 0; i < 2; ++i) names_[i] = GetName(i);
    kept_ = true;
}

}  // namespace rinto
