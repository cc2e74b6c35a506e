// The title's loading step: opens "/title.txa" (and "/default.msk" when the menu is shown at
// once), dissolves from the last picture of the previous scene into the title, then starts the
// title. Takes the input away until it is done. GL thread only.
#pragma once

#include "app/Task.h"
#include "graphics/Dissolver.h"
#include "storage/CachedFile.h"
#include "ui/Title.h"

namespace rinto {

class Title::First : public Task {
public:
    static constexpr unsigned kPlainFrames = 40;
    static constexpr unsigned kMaskFrames = 30;
    static constexpr float kMaskVague = 0.3f;

    // `withMenu`: the mask dissolve of a title that opens on its menu.
    First(Title* title, bool withMenu);

    bool IsKilled() override { return done_; }
    bool UI(bool /*active*/) override { return false; }
    void Update(float frames) override;
    void Render() override;

    const Dissolver& GetDissolver() const { return dissolver_; }

private:
    // False while a file is still on its way.
    bool TakeFiles();

    Title* title_;
    bool withMenu_;
    bool asked_ = false;
    bool started_ = false;
    bool done_ = false;
    CachedFile::EntryRef atlas_;
    CachedFile::EntryRef mask_;
    Dissolver dissolver_;
};

}  // namespace rinto
