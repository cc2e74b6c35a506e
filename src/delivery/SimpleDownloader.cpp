/*
 * Shows the state of a running download on the panel while the work happens on another thread. The
 * events store byte counts and the timer under mutex_ and hand panel calls to Post, whereas Update
 * reads those fields under the same lock and touches the panel only after letting it go.
 */
#include "delivery/SimpleDownloader.h"

#include "app/HostScene.h"

namespace rinto {

SimpleDownloader::SimpleDownloader(std::function<void()> onFinish, Config config)
    : Downloader(std::move(onFinish), std::move(config)),
      panel_(HostScene::_instance ? &HostScene::_instance->Root() : nullptr, GetConfig().serverURL,
             GetConfig().testBuild, [this](std::function<void()> function) { Post(std::move(function)); }) {
    // Comes last because the events are overrides that use mutex_ and panel_, which must be fully
    // built before the thread can call them.
    StartThread();
}

SimpleDownloader::~SimpleDownloader() {
    // Has to precede the removal of the panel and the end of the members, which the thread's
    // events still use.
    AbortThread();
    panel_.Remove();
}

void SimpleDownloader::Update(float frames) {
    Downloader::Update(frames);
    bool showWaiting = false;
    unsigned long long downloaded = 0;
    unsigned long long total = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (messageTimer_ >= 0) {
            messageTimer_ += frames;
            // With frames = 1 per call the 60th call shows the message; -1 then keeps it from
            // appearing again.
            if (messageTimer_ >= 60) {
                showWaiting = true;
                messageTimer_ = -1;
            }
        }
        downloaded = shownDownloaded_;
        total = shownTotal_;
    }
    if (showWaiting) panel_.ShowMessage(kDownloading, {});
    panel_.SetProgress(downloaded, total);
}

void SimpleDownloader::OnAppVersionError() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        messageTimer_ = -1;
    }
    Post([this] { panel_.ShowMessage(kAppVersionMessage, {}); });
}

void SimpleDownloader::OnDownloadBegin() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        messageTimer_ = -1;
        // Cleared before the bar is posted, so a retry does not begin with the counts of the
        // previous attempt.
        shownDownloaded_ = shownTotal_ = 0;
    }
    Post([this] { panel_.ShowProgress(kDownloading); });
}

void SimpleDownloader::OnDownloadProgress(unsigned long long downloaded, unsigned long long total) {
    std::lock_guard<std::mutex> lock(mutex_);
    shownDownloaded_ = downloaded;
    shownTotal_ = total;
}

void SimpleDownloader::OnInstallBegin() {
    Post([this] { panel_.ShowMessage(kInstalling, {}); });
}

void SimpleDownloader::OnComplete() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        messageTimer_ = -1;
    }
    Post([this] { panel_.Remove(); });
}

void SimpleDownloader::OnError(const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        messageTimer_ = -1;
    }
    // Asked here, on the event's thread; the posted function carries the answer and its own copy
    // of the message, since the reference may be gone by the time it runs.
    const bool canStart = CanStartInstalled();
    Post([this, message, canStart] { panel_.ShowMessage(message, FailureButtons(panel_, canStart)); });
}

std::unique_ptr<Task> CreateDownloader(std::function<void()> onFinish,
                                       const std::vector<std::string>& patterns) {
    return std::make_unique<SimpleDownloader>(std::move(onFinish), Downloader::PlatformConfig(patterns));
}

}  // namespace rinto
