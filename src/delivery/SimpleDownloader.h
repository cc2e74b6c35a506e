// The download task of the first phase, before any archive is mounted: it shows its state with
// host widgets only (DownloadPanel). Nothing is shown for the first second of waiting, then a
// plain message; while downloading a bar with the byte counts; while installing a notice; after
// a failure the message with a retry button (and, when the server cannot be reached but the
// requested files are installed, a button to start with those). GL thread only, except the
// events (download thread).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "delivery/DownloadPanel.h"
#include "delivery/Downloader.h"

namespace rinto {

class SimpleDownloader : public Downloader {
public:
    // The thread starts at once.
    SimpleDownloader(std::function<void()> onFinish, Config config);
    ~SimpleDownloader() override;

    void Update(float frames) override;

    const DownloadPanel& Panel() const { return panel_; }

    static constexpr const char* kDownloading = "データをダウンロード中です...";
    static constexpr const char* kInstalling =
        "データをインストール中です...\nインストール中はアプリを終了させないでください。";

protected:
    void OnAppVersionError() override;
    void OnDownloadBegin() override;
    void OnDownloadProgress(unsigned long long downloaded, unsigned long long total) override;
    void OnInstallBegin() override;
    void OnComplete() override;
    void OnError(const std::string& message) override;

private:
    std::mutex mutex_;
    float messageTimer_ = 0;  // -1: off
    unsigned long long shownDownloaded_ = 0;
    unsigned long long shownTotal_ = 0;
    DownloadPanel panel_;
};

std::unique_ptr<Task> CreateDownloader(std::function<void()> onFinish,
                                       const std::vector<std::string>& patterns);

}  // namespace rinto
