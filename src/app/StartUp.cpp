/*
 * Brings up the shared resources one at a time and then loads the save data. The constructor
 * mounts the archives and opens the first file; Update polls the open file, hands its bytes to the
 * matching take function and moves on to the next entry. When the table is used up, a load task
 * goes into the scene's pool, and its callback fills g_saveData before it enters the next scene.
 */
#include "app/StartUp.h"

#include <memory>
#include <string>
#include <utility>

#include "app/Application.h"
#include "app/SceneAfterFirstBoot.h"
#include "app/TaskPool.h"
#include "base/Settings.h"
#include "graphics/Font.h"
#include "graphics/TXA4.h"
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

// The global to fill is a template argument, so each instantiation has the plain function type
// that Resource::take needs.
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
    StartUp() {
        std::string directory = Settings::Get("asset-dir");
        // "assets" becomes "assets/"; an empty setting stays empty instead of turning into the
        // root folder.
        if (!directory.empty() && directory.back() != '/') directory += '/';
        MountAll(directory);
        OpenNext();
    }

    // Whatever a frame starts is looked at in a later frame, never in the same one: fixed-step
    // runs wait for the reads and workers between frames, so every run hands over in one frame.
    void Update(float frames) override {
        pool_.Prepare();
        pool_.UI(true);
        pool_.Update(frames);
        // Entries that fail to open are passed over within the frame, but the first that opens
        // ends it, so at most one resource is taken per frame.
        while (index_ < std::size(kResources)) {
            if (!file_.IsOpen()) {
                ++index_;
                OpenNext();
                if (file_.IsOpen()) return;
                continue;
            }
            u32 size = 0;
            const u8* data = file_.GetBuffer(size);
            if (!data) {
                // No buffer and no failure means that the read is still under way; the same entry
                // is polled again next frame.
                if (file_.GetStatus() != CachedFile::STATUS_FAILED) return;
                host::Log("StartUp : %s could not be read", kResources[index_].path);
            } else {
                kResources[index_].take(data, size);
            }
            file_.Close();
        }
        if (!loadStarted_) {
            // Without this flag every later frame would add another load task. The pool has
            // already had its Update, so the task first runs after the next Prepare.
            loadStarted_ = true;
            pool_.AddTask(CreateLoadGame([](const SaveData& data) {
                *g_saveData = data;
                EnterSceneAfterFirstBoot();
            }));
        }
    }

    void Render() override { pool_.Render(); }

private:
    void OpenNext() {
        // Open logs a path no archive holds.
        if (index_ < std::size(kResources)) file_.Open(kResources[index_].path);
    }

    size_t index_ = 0;
    CachedFile::EntryRef file_;
    bool loadStarted_ = false;
    // Last: its tasks go first.
    TaskPool pool_;
};

}  // namespace

SceneFactory CreateStartUp() {
    return []() -> Scene* { return new StartUp(); };
}

}  // namespace rinto
