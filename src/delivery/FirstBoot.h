// The first scene of every process: fetches the archives from the content server and mounts
// them in two phases, loads the process-wide resources between and after them, shows the splash
// logos, loads the save data and hands over to the scene after first boot (the title).
//
//   state -1  first phase downloading ("first*", host widgets only)
//          0  system font, system atlas and system sounds loading
//          1  second phase downloading (the progress scene), then the message, effect and
//             small-character atlases, the scenario and the splash atlas loading, the splash
//          2  save data loading, then the switch
//
// A start-up file that is missing is logged and left empty; a missing splash atlas skips the
// logos. GL thread only.
#pragma once

#include <memory>

#include "app/Scene.h"
#include "app/TaskPool.h"
#include "delivery/DownloadPanel.h"
#include "graphics/Mover.h"
#include "host/GLThreadQueue.h"

namespace rinto {

class RenderTexture;
class SaveData;
class TXA4;

class FirstBoot : public Scene {
public:
    struct SplashEntry {
        const char* sprite;  // null: the end marker
        float holdFrames;
    };
    static const SplashEntry _splashTable[3];
    static constexpr const char* kTestNotice =
        "このアプリはテストバージョンです。@r誤って提出されないよう、ご注意ください。";

    FirstBoot();
    ~FirstBoot() override;

    void Update(float frames) override;
    void Render() override;

    // Adds the first phase's download task.
    void Download();
    // Adds the save-data load task.
    void Start();
    // ChangeScene to the scene after first boot.
    void ToTitle();

    int GetState() const { return state_; }
    int GetSplashStep() const { return splashStep_; }
    int GetLogoIndex() const { return logoIndex_; }

private:
    void OnFirstPhase();
    void OnSecondPhase();
    void RunSplash();
    void OnSaveDataLoaded(const SaveData& data);

    TaskPool pool_;
    std::unique_ptr<RenderTexture> frameCapture_;
    unsigned logoTexture_ = 0;
    std::unique_ptr<TXA4> splashAtlas_;
    int state_ = -1;
    int splashStep_ = -1;
    int logoIndex_ = 0;
    Mover fade_;
    // The test-build notice, and the queue its button's handler goes through.
    host::GLThreadQueue posted_;
    DownloadPanel notice_;
};

SceneFactory CreateFirstBoot();

}  // namespace rinto
