#include "ui/ConfigMenuFirst.h"

#include <memory>

#include "graphics/TXA4.h"
#include "host/Log.h"
#include "sound/SystemSound.h"

namespace rinto {

ConfigMenu::First::First(ConfigMenu* menu) : menu_(menu) {
    // Open logs a path no archive holds.
    atlas_.Open(kAtlasPath);
}

void ConfigMenu::First::Update(float) {
    if (done_) return;
    // First asked for in the frame after the open, so that a fixed-step run sees the atlas arrive
    // in the same frame every time.
    if (!asked_) {
        asked_ = true;
        return;
    }
    u32 size = 0;
    const u8* bytes = atlas_.IsOpen() ? atlas_.GetBuffer(size) : nullptr;
    if (!bytes) {
        if (atlas_.IsOpen() && atlas_.GetStatus() != CachedFile::STATUS_FAILED) return;
        host::Log("ConfigMenu : %s could not be read; the menu closes", kAtlasPath);
        PlaySysSound(SYSSE_ERROR, 1);
        done_ = true;
        menu_->Close();
        return;
    }
    if (!menu_->GetAtlas()) menu_->SetAtlas(std::make_unique<TXA4>(bytes, size));
    atlas_.Close();
    done_ = true;
    menu_->Start();
}

}  // namespace rinto
