#include "message/DefaultPronouner.h"

#include "save/SaveData.h"

namespace rinto {

std::string DefaultPronouner::Transform(MessageTextParser*, char32_t selector) {
    if (selector != '0' && selector != '1') return "？？？";
    const int index = selector == '0' ? 0 : 1;
    // Before the save data exist (early start-up, tools) the default names stand in.
    return g_saveData ? g_saveData->names[index] : SaveData::defaultName[index];
}

}  // namespace rinto
