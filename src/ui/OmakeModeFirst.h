// The opening of the extras scenes: opens the scene's atlas (and "/default.msk" for a mask
// dissolve), dissolves from the last picture of the previous scene, then starts the scene. The
// hub and every room use it through their own hooks. Takes the input away until it is done.
// GL thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/Task.h"
#include "graphics/Dissolver.h"
#include "storage/CachedFile.h"
#include "ui/OmakeMode.h"

namespace rinto {

class OmakeMode::First : public Task {
public:
    static constexpr unsigned kPlainFrames = 40;
    static constexpr unsigned kMaskFrames = 30;
    static constexpr float kMaskVague = 0.3f;

    struct Hooks {
        std::string atlasPath;
        // The mask dissolve over kMaskFrames; otherwise a plain one over plainFrames.
        bool withMask = true;
        unsigned plainFrames = kPlainFrames;
        // Frames of the music's fade-out once the dissolve begins; negative leaves it playing.
        int stopMusicFrames = -1;
        // Each may be empty. `setAtlas` gets the atlas once read (never null).
        std::function<void(std::unique_ptr<TXA4>&&)> setAtlas;
        std::function<void()> prepare;
        std::function<void()> start;
    };

    explicit First(Hooks hooks);

    bool IsKilled() override { return done_; }
    bool UI(bool /*active*/) override { return false; }
    void Update(float frames) override;
    void Render() override;

    const Dissolver& GetDissolver() const { return dissolver_; }

private:
    // False while a file is still on its way.
    bool TakeFiles();

    Hooks hooks_;
    bool asked_ = false;
    bool started_ = false;
    bool done_ = false;
    CachedFile::EntryRef atlas_;
    CachedFile::EntryRef mask_;
    Dissolver dissolver_;
};

}  // namespace rinto
