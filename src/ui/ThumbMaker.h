// Slot thumbnails: the still picture a load of a save would show first (the front page, no
// message window), rebuilt from the save's replay and drawn once into a small screen layer of its
// own. Saves hold no pictures, so the save menu makes these while it is open and keeps none.
//
// BuildState replays on any thread (the menu runs it on a worker); everything else is GL thread.
// The maker draws one state at a time: Start, poll IsLoading (or GetTexture) each frame until the
// texture is ready, take it with TakeTexture, which also returns the maker to idle.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "layers/Layer.h"
#include "layers/LayerAllocator.h"

namespace rinto {

class LayerLoader;
class RenderTexture;
class Script;
class ScreenLayer;
class StoryFlags;
struct GameData;

class ThumbMaker {
public:
    static constexpr int kLayers = LayerAllocator::kSlots;
    static constexpr int kProperties = Layer::PROP_COUNT;
    static constexpr int kLoadParams = 8;
    // Logical size of a thumbnail; the pixel size follows the display.
    static constexpr float kLogicalWidth = 334;
    static constexpr float kLogicalHeight = 188;

    // What a thumbnail shows: a plain record, built on the worker and handed over whole.
    struct State {
        struct Entry {
            int type = -1;  // loader type, -1 unused
            int layerId = 0;
            int params[kLoadParams] = {};
            int properties[kProperties] = {};
        };
        // The used entries first, in slot order.
        Entry layers[kLayers];
        int layerCount = 0;
        int screenProperties[kProperties] = {};
        int frontProperties[kProperties] = {};
        // UTF-8: the chapter lines in force (SAVEINFO made current by the last chapter start)
        // and the message shown at the position, markup kept; "" when none.
        std::string saveInfo[2];
        std::string message;
        // Where the replay stopped.
        int position = 0;
    };
    class StateBuilder;

    enum STATE { STATE_IDLE = -1, STATE_LOADING = 0, STATE_READY = 1 };

    // Replays `data` from the start of `script` and returns what the screen shows at its
    // position. Any thread: it reads only `script` (read-only while this runs) and `flags` (a
    // copy of the save flags taken on the GL thread). Returns early, with what was reached, when
    // `abort` is set, the story loops without reaching the position, or it ends before it.
    static std::unique_ptr<State> BuildState(const GameData& data, const Script* script,
                                             std::shared_ptr<const StoryFlags> flags,
                                             const std::atomic<bool>& abort);
    // The same on the GL thread with g_script and the save flags as they are now.
    static std::unique_ptr<State> BuildState(const GameData& data);

    // Pixel size of the thumbnails for the current display.
    static unsigned PixelWidth();
    static unsigned PixelHeight();

    ThumbMaker(unsigned width, unsigned height);
    ~ThumbMaker();
    ThumbMaker(const ThumbMaker&) = delete;
    ThumbMaker& operator=(const ThumbMaker&) = delete;

    // Cancels what was being drawn and starts loading the state's layers (movies left out);
    // null just cancels. `script` gives the tables the loaders read (g_script by default).
    void Start(const std::unique_ptr<State>& state, const Script* script = nullptr);
    // Back to idle: loaders dropped, the screen layer cleared.
    void Cancel();
    // Places a layer whose file has arrived (one per call, so that no frame makes them all); once
    // all are placed (or failed: a missing picture leaves its slot empty) draws the picture, and
    // is ready at the next call. True until ready.
    bool IsLoading();
    // The picture once ready, else null. Owned by the maker; valid until the next Start/Cancel.
    RenderTexture* GetTexture();
    // A copy of the ready picture, and the maker is idle again; null when not ready.
    std::unique_ptr<RenderTexture> TakeTexture();
    int GetState() const { return state_; }
    bool IsIdle() const { return state_ == STATE_IDLE; }

private:
    int state_ = STATE_IDLE;
    bool drawn_ = false;
    State shown_;
    std::unique_ptr<LayerLoader> loaders_[kLayers];
    std::unique_ptr<ScreenLayer> screen_;
};

}  // namespace rinto
