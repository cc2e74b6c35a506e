#include "app/StartUp.h"

#include <memory>
#include <string>
#include <utility>

#include "app/Application.h"
#include "app/TaskPool.h"
#include "base/Settings.h"
#include "graphics/Font.h"
#include "graphics/TXA4.h"
#include "host/Engine.h"
#include "host/Log.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "sound/SystemSound.h"
#include "storage/CachedFile.h"
#include "storage/Mount.h"
#include "ui/LoadGame.h"

namespace rinto {
namespace {

void TakeFont(const u8* data, u32 size) {
    auto font = std::make_unique<Font>(data, size);
    if (*font) g_sysFont = std::move(font);
}

template <std::unique_ptr<TXA4>* kAtlas>
void TakeAtlas(const u8* data, u32 size) {
    *kAtlas = std::make_unique<TXA4>(data, size);
}

void TakeSound(const u8* data, u32 size) {
    g_sysSound = std::make_unique<SystemSound>(data, size);
}

void TakeScript(const u8* data, u32 size) {
    g_script = std::make_unique<Script>(data, size);
}

struct Resource {
    const char* path;
    void (*take)(const u8* data, u32 size);
};

// The first-boot scene's order.
const Resource kResources[] = {
    {"/matisse.fnt", TakeFont},
    {"/systex.txa", TakeAtlas<&g_sysTex>},
    {"/sysse.bin", TakeSound},
    {"/msgtex.txa", TakeAtlas<&g_msgTex>},
    {"/effects.txa", TakeAtlas<&g_effectTex>},
    {"/sdtex.txa", TakeAtlas<&g_sdTex>},
    {"/main.snr", TakeScript},
};

class StartUp : public Scene {
public:
    explicit StartUp(std::function<SceneFactory()> next) : next_(std::move(next)) {
        std::string directory = Settings::Get("asset-dir");
        if (!directory.empty() && directory.back() != '/') directory += '/';
        MountAll(directory);
    }

    void Update(float frames) override {
        pool_.Prepare();
        pool_.UI(true);
        pool_.Update(frames);
        while (index_ < std::size(kResources)) {
            if (!file_.IsOpen()) {
                // Asked for from the next frame on, so that a fixed-step run sees every read end in
                // the same frame. Open logs a path no archive holds.
                if (file_.Open(kResources[index_].path)) return;
                ++index_;
                continue;
            }
            u32 size = 0;
            const u8* data = file_.GetBuffer(size);
            if (!data) {
                if (file_.GetStatus() != CachedFile::STATUS_FAILED) return;
                host::Log("StartUp : %s could not be read", kResources[index_].path);
            } else {
                kResources[index_].take(data, size);
            }
            file_.Close();
            ++index_;
        }
        if (!loadStarted_) {
            loadStarted_ = true;
            pool_.AddTask(CreateLoadGame([this](const SaveData& data) { OnSaveDataLoaded(data); }));
        }
    }

    void Render() override { pool_.Render(); }

private:
    void OnSaveDataLoaded(const SaveData& data) {
        *g_saveData = data;
        SceneFactory scene = next_ ? next_() : nullptr;
        if (scene) {
            ChangeScene(scene);
        } else if (host::Engine* engine = host::Engine::Current()) {
            engine->SetExitStatus(1);
            engine->Quit();
        }
    }

    std::function<SceneFactory()> next_;
    size_t index_ = 0;
    CachedFile::EntryRef file_;
    bool loadStarted_ = false;
    // Last: its tasks go first.
    TaskPool pool_;
};

}  // namespace

SceneFactory CreateStartUp(std::function<SceneFactory()> next) {
    return [next]() -> Scene* { return new StartUp(next); };
}

}  // namespace rinto
