// The configuration menu's loading step: reads "/config.txa" through the file cache, gives the
// menu its atlas and starts it. Takes the input away while it waits. When the atlas cannot be
// read the menu closes at once with the error sound (its owner hears 0 and 1) instead of leaving the screen
// waiting for a menu that never comes. GL thread only.
#pragma once

#include "app/Task.h"
#include "storage/CachedFile.h"
#include "ui/ConfigMenu.h"

namespace rinto {

class ConfigMenu::First : public Task {
public:
    explicit First(ConfigMenu* menu);

    bool IsKilled() override { return done_; }
    bool UI(bool /*active*/) override { return false; }
    void Update(float frames) override;

private:
    ConfigMenu* menu_;
    CachedFile::EntryRef atlas_;
    bool asked_ = false;
    bool done_ = false;
};

}  // namespace rinto
