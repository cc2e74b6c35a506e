/*
 * Update drives a small state machine, at most one step per call. Step 0 waits for enough laid-out
 * entries, then for the atlas, and sets focus and scroll; step 1 starts the browser. Step -1,
 * reached on failure as well as success, makes IsKilled true.
 */
#include "ui/MessageBrowserFirst.h"

#include <algorithm>
#include <memory>

#include "graphics/TXA4.h"
#include "host/Log.h"

namespace rinto {

MessageBrowser::First::First(MessageBrowser* browser) : browser_(browser) {
    // Open logs a path no archive holds.
    atlas_.Open(kAtlasPath);
}

// False asks for another call; true means the matter is settled, with the browser's atlas_ left
// null on failure.
bool MessageBrowser::First::TakeAtlas() {
    u32 size = 0;
    const u8* bytes = atlas_.IsOpen() ? atlas_.GetBuffer(size) : nullptr;
    if (bytes) {
        browser_->atlas_ = std::make_unique<TXA4>(bytes, size);
    } else if (atlas_.IsOpen() && atlas_.GetStatus() != CachedFile::STATUS_FAILED) {
        return false;
    } else {
        host::Log("MessageBrowser : %s could not be read; the story goes on", kAtlasPath);
    }
    atlas_.Close();
    return true;
}

void MessageBrowser::First::Update(float /*frames*/) {
    if (step_ == 0) {
        const Range& range = browser_->view_;
        if (range.running && range.LaidOut() < kOpenEntries) return;
        if (!TakeAtlas()) return;
        if (!browser_->atlas_ || range.LaidOut() == 0) {
            if (range.LaidOut() == 0) host::Log("MessageBrowser : the replay found nothing to show");
            browser_->Abandon();
            step_ = -1;
            return;
        }
        // An empty range has already returned above, so the clamp's upper bound is not below its
        // lower one.
        browser_->focus_ = std::clamp(range.current, range.first, range.end - 1);
        // The current entry's bottom on the bottom of the view, where the list reaches that far.
        browser_->scroll_.Reset(
            std::max(browser_->CalcY(browser_->focus_, -800), static_cast<float>(range.top)));
        step_ = 1;
        return;
    }
    browser_->Start();
    step_ = -1;
}

}  // namespace rinto
