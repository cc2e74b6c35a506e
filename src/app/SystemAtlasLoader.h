// The demo's stand-in for the first boot, until that scene exists: mounts the first archives from
// the folder of the built assets (the setting "asset-dir") and reads the system atlas
// "/systex.txa" from them into g_sysTex through the file cache. A task of the scene that needs
// the atlas; it never takes input away. GL thread only.
#pragma once

#include "app/Task.h"
#include "storage/CachedFile.h"

namespace rinto {

class SystemAtlasLoader : public Task {
public:
    // Does nothing (and is killed at once) when g_sysTex is already loaded.
    SystemAtlasLoader();

    bool IsKilled() override { return done_; }
    bool UI(bool active) override { return active; }
    // Builds g_sysTex once the file is read; a missing or unreadable file logs one line.
    void Update(float frames) override;

private:
    CachedFile::EntryRef file_;
    bool done_ = false;
};

}  // namespace rinto
