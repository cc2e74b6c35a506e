// The backlog's loading step: waits until the list can open (kOpenEntries entries around the
// current one laid out, or the worker finished), puts the current entry's bottom at the bottom
// of the view, takes the atlas "/logview.txa", then starts the opening. An atlas that cannot be
// read, or a replay that found nothing, closes the backlog again with the error sound, so that
// the story goes on. Takes the input away while it waits. GL thread only.
#pragma once

#include "app/Task.h"
#include "storage/CachedFile.h"
#include "ui/MessageBrowser.h"

namespace rinto {

class MessageBrowser::First : public Task {
public:
    static constexpr const char* kAtlasPath = "/logview.txa";

    explicit First(MessageBrowser* browser);

    bool IsKilled() override { return step_ < 0; }
    bool UI(bool /*active*/) override { return false; }
    void Update(float frames) override;

private:
    // False while the atlas is on its way.
    bool TakeAtlas();

    MessageBrowser* browser_;
    CachedFile::EntryRef atlas_;
    int step_ = 0;
};

}  // namespace rinto
