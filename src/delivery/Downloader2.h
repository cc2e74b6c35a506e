// The download task of the second phase, once the first archives are mounted: a full-screen
// progress scene drawn from the atlas "/download.txa" (background, the heroine walking along
// with the bar and turning round at half way, a box with sparkles round the middle, the gauge)
// with three lines of text in the system font, and a spinner while it waits. Messages and the
// retry button are host widgets, as with SimpleDownloader. Without the atlas (a missing or broken
// file) the scene is skipped and only the messages show. GL thread only, except the events.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/TaskPool.h"
#include "delivery/DownloadPanel.h"
#include "delivery/Downloader.h"
#include "graphics/Shaders.h"
#include "graphics/Text.h"

namespace rinto {

class TXA4;

class Downloader2 : public Downloader {
public:
    // The thread starts once the atlas has been read (or found missing).
    Downloader2(std::function<void()> onFinish, Config config);
    ~Downloader2() override;

    void Prepare() override;
    bool UI(bool active) override;
    void Update(float frames) override;
    void Render() override;

    // Where the heroine stands and which way she faces at progress `p` (0..1): the x offset of
    // her quad, and whether she walks back (the "rv" sprite).
    static float HeroineOffset(float p);
    static bool HeroineReturns(float p) { return p >= 0.5f; }

    // State for tests and the debug overlay (GL thread).
    int ShownPhase() const { return shownPhase_; }
    int ShownPercent() const { return shownPercent_; }
    float SparkleAlpha() const { return sparkleAlpha_; }
    bool HasAtlas() const { return atlas_ != nullptr; }
    const DownloadPanel& Panel() const { return panel_; }

protected:
    void OnAppVersionError() override;
    void OnDownloadBegin() override;
    void OnDownloadProgress(unsigned long long downloaded, unsigned long long total) override;
    void OnInstallBegin() override;
    void OnComplete() override;
    void OnError(const std::string& message) override;

private:
    class First;

    void Start();
    // Lays out every text of both phases before the thread starts, so that no frame of the
    // download stops to rasterise glyphs.
    void PrepareTexts();
    // Draws both phases once into a small scratch target: drivers build their programs for each
    // texture and blend on first use, which would otherwise cost the first frames of the download.
    void WarmUp();
    void UpdateTexts();
    void DrawSprite(const char* name, float left, float top, float right, float bottom, float alpha,
                    Shaders::BLENDFUNC blend, float uRight = 1) const;
    void DrawLoading() const;

    std::unique_ptr<TXA4> atlas_;
    std::mutex mutex_;
    int phase_ = 0;  // 0 waiting, 1 downloading, 2 installing
    float spinnerTimer_ = -1;
    unsigned long long shownDownloaded_ = 0;
    unsigned long long shownTotal_ = 0;
    int shownPhase_ = 0;
    int shownPercent_ = -1;
    Text::Attribute textAttribute_;
    // The percentage line, the two notes of the download and the two lines of the install.
    Text percentLine_;
    Text downloadNotes_[2];
    Text installLines_[2];
    // Never drawn: holds the glyphs every percentage needs.
    Text percentGlyphs_;
    float sparkleAlpha_ = 0;
    float swayPhase_ = 0;
    TaskPool pool_;
    DownloadPanel panel_;
};

std::unique_ptr<Task> CreateDownloader2(std::function<void()> onFinish,
                                        const std::vector<std::string>& patterns);

}  // namespace rinto
