#include "app/StartUp.h"


#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "app/Application.h"
#include "app/PlatformServices.h"
#include "app/SceneAfterFirstBoot.h"
#include "base/BackgroundWork.h"
#include "base/Settings.h"
#include "graphics/Font.h"
#include "graphics/TXA4.h"
#include "host/Engine.h"
#include "host/Log.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"
#include "script/Script.h"
#include "sound/SystemSound.h"
#include "storage/CachedFile.h"
#include "storage/Mount.h"
#include "storage/ThreadCleaner.h"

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
    StartUp() {
        std::string directory = Settings::Get("asset-dir");
        if (!directory.empty() && directory.back() != '/') directory += '/';
        MountAll(directory);
        OpenNext();
    }
    ~StartUp() override {
        if (saveReader_.joinable()) saveReader_.join();
    }

    // Whatever a frame starts is looked at in a later frame, never in the same one: fixed-step
    // runs wait for the reads and workers between frames, so every run hands over in one frame.
    void Update(float /*frames*/) override {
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
                if (file_.GetStatus() != CachedFile::STATUS_FAILED) return;
                host::Log("StartUp : %s could not be read", kResources[index_].path);
            } else {
                kResources[index_].take(data, size);
            }
            file_.Close();
        }
        if (!saveReader_.joinable()) {
            StartSaveRead();
            return;
        }
        if (!saveRead_.load(std::memory_order_acquire)) return;
        if (done_) return;
        done_ = true;
        saveReader_.join();
        if (saveResult_ == SaveFile::RESULT_OK) {
            *g_saveData = std::move(loaded_);
        } else if (saveResult_ != SaveFile::RESULT_NO_FILE) {
            host::Log("StartUp : the save file was not taken (%s); the defaults stand",
                      SaveFile::ResultText(saveResult_));
        }
        EnterSceneAfterFirstBoot();
    }

    void Render() override {}

private:
    void OpenNext() {
        // Open logs a path no archive holds.
        if (index_ < std::size(kResources)) file_.Open(kResources[index_].path);
    }

    void StartSaveRead() {
        saveReader_ = std::thread([this, busy = BackgroundWork::Ticket()]() mutable {
            ThreadCleaner cleaner;
            saveResult_ = SaveFile::Load(GetDocumentDir(), loaded_);
            saveRead_.store(true, std::memory_order_release);
            busy.Release();
        });
    }

    size_t index_ = 0;
    CachedFile::EntryRef file_;
    SaveData loaded_;
    SaveFile::Result saveResult_ = SaveFile::RESULT_NO_FILE;
    std::atomic<bool> saveRead_{false};
    std::thread saveReader_;
    bool done_ = false;
};

}  // namespace

SceneFactory CreateStartUp() {
    return []() -> Scene* { return new StartUp(); };
}

}  // namespace rinto
