// The loading step of a menu: its atlas opened at once, first asked for in the next frame (so that
// a fixed-step run sees it arrive in the same frame every time), then built and handed to the
// menu. A path no archive holds, or a read that fails, is logged and reported instead. Takes the
// input away until it is done. GL thread only.
#pragma once

#include <memory>

#include "app/Task.h"
#include "storage/CachedFile.h"

namespace rinto {

class TXA4;

class MenuAtlas : public Task {
public:
    // `path` must outlive the task (a string literal).
    explicit MenuAtlas(const char* path);
    ~MenuAtlas() override;

    bool IsKilled() override { return done_; }
    bool UI(bool /*active*/) override { return false; }
    // Calls OnReady or OnFailed once the file has come or never will.
    void Update(float frames) override;

protected:
    virtual void OnReady(std::unique_ptr<TXA4> atlas) = 0;
    virtual void OnFailed() = 0;

private:
    const char* path_;
    CachedFile::EntryRef file_;
    bool asked_ = false;
    bool done_ = false;
};

}  // namespace rinto
