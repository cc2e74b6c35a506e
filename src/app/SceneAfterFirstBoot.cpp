#include "app/SceneAfterFirstBoot.h"

#include "app/StartScene.h"

namespace rinto {
namespace {

SceneFactory& Factory() {
    static SceneFactory factory;
    return factory;
}

}  // namespace

void SetSceneAfterFirstBoot(SceneFactory factory) { Factory() = std::move(factory); }

SceneFactory GetSceneAfterFirstBoot() { return Factory() ? Factory() : CreateStartScene(); }

}  // namespace rinto
