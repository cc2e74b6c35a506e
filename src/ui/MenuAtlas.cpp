/*
 * Polls the file cache once a frame until a menu's atlas arrives or fails, then calls OnReady or
 * OnFailed a single time.
 */
#include "ui/MenuAtlas.h"

#include "graphics/TXA4.h"
#include "host/Log.h"

namespace rinto {

MenuAtlas::MenuAtlas(const char* path) : path_(path) {
    // Open logs a path no archive holds.
    file_.Open(path);
}

MenuAtlas::~MenuAtlas() = default;

void MenuAtlas::Update(float /*frames*/) {
    if (done_) return;
    if (!asked_) {
        asked_ = true;
        return;
    }
    u32 size = 0;
    const u8* bytes = file_.IsOpen() ? file_.GetBuffer(size) : nullptr;
    if (!bytes && file_.IsOpen() && file_.GetStatus() != CachedFile::STATUS_FAILED) return;
    // Set before either callback, so later updates return at once.
    done_ = true;
    if (bytes) {
        // Built before Close, since the bytes come from the open file.
        auto atlas = std::make_unique<TXA4>(bytes, size);
        file_.Close();
        OnReady(std::move(atlas));
        return;
    }
    host::Log("Menu : %s could not be read", path_);
    file_.Close();
    OnFailed();
}

}  // namespace rinto
