// Replays a new context to its target on a worker thread, then rebuilds the screen, the music
// and the looping effects from the game state the replay produced, and hands the context to
// the scene. Made by First (a new or loaded game) and by ADV::Jump (event skip, jumps back).
//
// The worker touches nothing but the new context, which is not live and reads a copy of the
// save flags while it runs; the GL thread looks at the context only after the worker has set
// the state word to 1. The worker polls the abort flag after every step (and inside the
// instruction budget of a step), and the destructor sets it and joins the worker.
//
// The pool gets no input while a loader runs (UI answers false).
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "adv/ADV.h"
#include "adv/Context.h"
#include "app/Task.h"
#include "base/BackgroundWork.h"
#include "storage/CachedFile.h"

namespace rinto {

class Layer;
class LayerLoader;

class ADV::SceneLoader : public Task {
public:
    // The dissolve after the rebuild: the mask dissolve of a game start, or a short even fade.
    enum MODE { MODE_START = 0, MODE_JUMP = 1 };
    static constexpr int kStartDissolveFrames = 30;
    static constexpr float kStartDissolveVague = 0.3f;
    static constexpr int kJumpDissolveFrames = 4;

    // Stops the layers, hides the buttons, takes the scene's context out (it is deleted once
    // the new one is handed over) and starts the worker on `context`, which it takes.
    SceneLoader(ADV* scene, std::unique_ptr<Context>& context, int mode);
    ~SceneLoader() override;

    bool IsKilled() override { return state_ < 0; }
    bool UI(bool /*active*/) override { return false; }
    void Update(float frames) override;

    // The worker's algorithm, on the calling thread: Resume until the target is reached; a
    // story that ends before it continues from Jump(the position it reached), so the replay
    // ends at the last stop before the end; an event-skip clone then Skips to the end of its
    // event. Returns at once when `abort` is set. What does not fit is counted in the final
    // context's Misfit (accumulated over the contexts it went through).
    static void Replay(std::unique_ptr<Context>& context, const std::atomic<bool>& abort);

    int GetState() const { return state_.load(std::memory_order_acquire); }

private:
    enum KIND { KIND_FRONT, KIND_BACK_OWN, KIND_BACK_COPY, KIND_BACK_EMPTY };
    struct Load {
        KIND kind = KIND_FRONT;
        int slot = 0;
        std::unique_ptr<LayerLoader> loader;
        std::unique_ptr<Layer> layer;
    };

    void ThreadMain();
    void PlanLoads();
    bool RunLoads();
    void PlaceLayers();
    void RestoreSound();
    bool StartDissolve();
    void ReportMisfit();

    ADV* scene_;
    int mode_;
    std::unique_ptr<Context> oldContext_;
    std::unique_ptr<Context> context_;
    std::atomic<int> state_{0};
    std::atomic<bool> abort_{false};
    std::vector<Load> loads_;
    CachedFile::EntryRef mask_;
    unsigned startPosition_ = 0;
    // Held until the replay is done, so that fixed-step runs see it end in the same frame.
    BackgroundWork::Ticket busy_;
    std::thread worker_;
};

}  // namespace rinto
