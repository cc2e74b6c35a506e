// Reads the system atlas "/systex.txa" from the mounted archives into g_sysTex through the file
// cache, for a scene that needs the atlas and may run without the first boot having loaded it.
// A task of that scene; it never takes input away. GL thread only.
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
