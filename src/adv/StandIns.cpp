#include "adv/StandIns.h"

#include <utility>

#include "adv/ADV.h"
#include "host/Log.h"
#include "sound/SystemSound.h"
#include "ui/Title.h"

namespace rinto {
namespace {

SceneFactory TitleInstead(const char* screen) {
    return [screen]() -> Scene* {
        host::Log("ADV : no %s yet; the title comes instead", screen);
        PlaySysSound(SYSSE_ERROR, 1);
        return new Title(-1);
    };
}

}  // namespace

SceneFactory CreateReplayMode(int /*selector*/) {
    return TitleInstead("scene replay");
}

SceneFactory CreateSpecial(int /*page*/) {
    return TitleInstead("special stories page");
}

}  // namespace rinto
