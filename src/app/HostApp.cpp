#include "app/HostApp.h"

#include <chrono>
#include <memory>

#include "app/Application.h"
#include "app/HostScene.h"
#include "app/PlatformServices.h"
#include "base/Settings.h"
#include "host/Engine.h"
#include "host/Files.h"
#include "host/Log.h"
#include "host/Surface.h"
#include "save/ProgressSave.h"
#include "save/SaveData.h"
#include "sound/Audio.h"

namespace rinto {
namespace {

// The last-played record, the read flags and the play time as they are now.
void SaveProgress() {
    if (g_saveData) ProgressSave::Begin(GetDocumentDir(), *g_saveData);
}

}  // namespace

host::ContextAttributes HostApp::OnContextAttributes() {
    host::ContextAttributes attributes;
    attributes.red = attributes.green = attributes.blue = attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    return attributes;
}

bool HostApp::OnLaunch() {
    host::Engine* engine = host::Engine::Current();
    if (!engine) return false;
    if (!engine->View() && !engine->CreateView("Tavelle")) return false;
    engine->SetDisplayStats(false);
    engine->SetAnimationInterval(1.0 / 60.0);
    host::Surface* view = engine->View();
    view->SetDesignResolution(1920, 1080, host::FitPolicy::ShowAll);

    // The pictures of the screens the host draws itself (downloads, before any archive).
    host::Files::SetSearchPaths({Settings::Get("host-image-dir")});
    auto scene = std::make_unique<HostScene>();
    const bool created =
        scene->Initialize(view->DesignWidth(), view->DesignHeight(), static_cast<float>(view->FrameWidth()),
                          static_cast<float>(view->FrameHeight()));
    // An automated run must not report success when the game never started.
    if (!created) engine->SetExitStatus(1);
    engine->RunStage(std::move(scene));
    return true;
}

void HostApp::OnEnterBackground() {
    host::Engine* engine = host::Engine::Current();
    if (!engine) return;
    engine->StopAnimation();
    Audio::Pause(true);
    engine->Events().Dispatch(EVENT_SUSPEND);
    // A process in the background may be ended without another word.
    SaveProgress();
    host::Log("Enter Background");
}

void HostApp::OnEnterForeground() {
    host::Engine* engine = host::Engine::Current();
    if (!engine) return;
    engine->Events().Dispatch(EVENT_RESUME);
    Audio::Pause(false);
    engine->StartAnimation();
    host::Log("Enter Foreground");
}

void HostApp::OnTerminate() {
    SaveProgress();
    ProgressSave::Finish(std::chrono::seconds(kQuitSaveSeconds));
}

}  // namespace rinto
