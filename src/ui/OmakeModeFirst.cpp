#include "ui/OmakeModeFirst.h"

#include <utility>

#include "app/Application.h"
#include "graphics/MaskTexture.h"
#include "graphics/RenderTexture.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "sound/BGMPlayer.h"

namespace rinto {
namespace {

constexpr const char* kMaskPath = "/default.msk";

// The buffer of a file that has arrived; null while it is loading or when it never will
// (`failed` then says so).
const u8* Arrived(CachedFile::EntryRef& file, u32& size, bool& failed) {
    failed = false;
    if (!file.IsOpen()) {
        failed = true;
        return nullptr;
    }
    const u8* bytes = file.GetBuffer(size);
    if (!bytes) failed = file.GetStatus() == CachedFile::STATUS_FAILED;
    return bytes;
}

}  // namespace

OmakeMode::First::First(Hooks hooks) : hooks_(std::move(hooks)) {
    if (g_frameTex) dissolver_.SetSource(g_frameTex->Clone());
    // Open logs a path no archive holds.
    atlas_.Open(hooks_.atlasPath.c_str());
    if (hooks_.withMask) mask_.Open(kMaskPath);
}

bool OmakeMode::First::TakeFiles() {
    u32 size = 0;
    bool failed = false;
    if (atlas_.IsOpen()) {
        const u8* bytes = Arrived(atlas_, size, failed);
        if (!bytes && !failed) return false;
        if (bytes && hooks_.setAtlas) hooks_.setAtlas(std::make_unique<TXA4>(bytes, size));
        if (failed)
            host::Log("Omake : %s could not be read; the scene shows no pictures", hooks_.atlasPath.c_str());
        atlas_.Close();
    }
    if (!hooks_.withMask) {
        dissolver_.Start(hooks_.plainFrames);
        return true;
    }
    const u8* mask = Arrived(mask_, size, failed);
    if (!mask && !failed) return false;
    if (mask) {
        dissolver_.Start(kMaskFrames, std::make_unique<MaskTexture>(mask, size), kMaskVague, 0);
    } else {
        dissolver_.Start(kMaskFrames);
    }
    mask_.Close();
    return true;
}

void OmakeMode::First::Update(float frames) {
    if (done_) return;
    // The files are first asked for in the next frame, so that a fixed-step run sees them arrive
    // in the same frame every time.
    if (!asked_) {
        asked_ = true;
        return;
    }
    if (!started_) {
        if (!TakeFiles()) return;
        started_ = true;
        if (hooks_.stopMusicFrames >= 0 && g_bgmPlayer) g_bgmPlayer->Stop(hooks_.stopMusicFrames);
        if (hooks_.prepare) hooks_.prepare();
    }
    dissolver_.Update(frames);
    if (dissolver_.IsBusy()) return;
    done_ = true;
    if (hooks_.start) hooks_.start();
}

void OmakeMode::First::Render() {
    dissolver_.Render();
}

}  // namespace rinto
