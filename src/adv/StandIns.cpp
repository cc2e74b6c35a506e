#include "adv/StandIns.h"

#include <utility>

#include "adv/ADV.h"
#include "host/Log.h"
#include "sound/SystemSound.h"

namespace rinto {
namespace {

SceneFactory NewStoryInstead(const char* screen) {
    return [screen]() -> Scene* {
        host::Log("ADV : no %s yet; a new story starts", screen);
        PlaySysSound(SYSSE_ERROR, 1);
        return new ADV(ADV::NewGameData(0));
    };
}

}  // namespace

std::unique_ptr<Task> CreateSystemMenu(ADV* /*scene*/) {
    return nullptr;
}

std::unique_ptr<Task> CreateMessageBrowser(std::function<void(int)> /*done*/, const GameData& /*data*/) {
    return nullptr;
}

std::unique_ptr<Task> CreateSaveMenu(std::function<void(int)> /*done*/, const GameData& /*data*/) {
    return nullptr;
}

SceneFactory CreateTitle(int /*mode*/) {
    return NewStoryInstead("title screen");
}

SceneFactory CreateReplayMode(int /*selector*/) {
    return NewStoryInstead("scene replay");
}

SceneFactory CreateSpecial(int /*page*/) {
    return NewStoryInstead("special stories page");
}

}  // namespace rinto
