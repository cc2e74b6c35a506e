/*
 * Holds one replaceable function that is asked for the next scene's factory at the hand-over, with
 * the title screen as the default.
 */
#include "app/SceneAfterFirstBoot.h"

#include "app/Application.h"
#include "host/Engine.h"
#include "ui/Title.h"

namespace rinto {
namespace {

std::function<SceneFactory()>& Next() {
    static std::function<SceneFactory()> next;
    return next;
}

}  // namespace

void SetSceneAfterFirstBoot(SceneFactory factory) {
    // Wrapping an empty factory would make Next() non-empty with an empty answer, and
    // EnterSceneAfterFirstBoot would quit instead of showing the title.
    if (!factory) {
        Next() = nullptr;
        return;
    }
    Next() = [factory = std::move(factory)] { return factory; };
}

void DecideSceneAfterFirstBoot(std::function<SceneFactory()> next) {
    Next() = std::move(next);
}

SceneFactory GetSceneAfterFirstBoot() {
    return Next() ? Next()() : CreateTitle(-1);
}

void EnterSceneAfterFirstBoot() {
    if (SceneFactory scene = GetSceneAfterFirstBoot()) {
        ChangeScene(scene);
    } else if (host::Engine* engine = host::Engine::Current()) {
        engine->SetExitStatus(1);
        engine->Quit();
    }
}

}  // namespace rinto
