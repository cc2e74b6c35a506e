// The host engine: owns SDL, the GL view, the one stage, the 60 Hz frame clock, touch, key and
// window events, custom events, the GL-thread queue and the text-input answers. One engine per process;
// everything but RunOnGLThread is for the GL thread (the thread that called Run).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/AppListener.h"
#include "host/EventBus.h"
#include "host/GLThreadQueue.h"
#include "host/InputScript.h"
#include "host/KeyListener.h"
#include "host/RunOptions.h"
#include "host/TextInputQueue.h"
#include "host/TextInputService.h"

namespace host {

class Painter;
class Stage;
class Surface;
class TextWidget;

class Engine {
public:
    explicit Engine(RunOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine inside Run, else null.
    static Engine* Current();

    // Starts SDL, asks `listener` for the context attributes, calls OnLaunch and runs frames until
    // the window closes, Quit is called, the frame limit is reached or SIGTERM or SIGINT comes;
    // then calls OnTerminate. Returns the exit status: 0, or what SetExitStatus set, or 1 when
    // start-up failed. In the browser the frames run on the page's animation frames and Run does
    // not return (see FrameLoop).
    int Run(AppListener& listener);
    void Quit() { quit_ = true; }
    void SetExitStatus(int status) { exitStatus_ = status; }

    // The GL view; null until CreateView.
    Surface* View() { return view_.get(); }
    // Opens the window titled `name` with the listener's context attributes. False with a log
    // line when it cannot; true at once when a view exists.
    bool CreateView(const std::string& name);

    // Takes the stage; the previous one is deleted first, so not from inside its own calls.
    void RunStage(std::unique_ptr<Stage> stage);
    Stage* CurrentStage() { return stage_.get(); }

    void SetAnimationInterval(double seconds);
    double AnimationInterval() const { return interval_; }
    // Without animation no frame is updated or drawn; events are still handled.
    void StartAnimation() { animating_ = true; }
    void StopAnimation() { animating_ = false; }
    bool Animating() const { return animating_; }
    // The next frame's delta is zero (after a long, blocking piece of work).
    void SetNextDeltaTimeZero() { nextDeltaZero_ = true; }
    // FPS, draw calls and vertices in the bottom-left corner.
    void SetDisplayStats(bool shown) { displayStats_ = shown; }
    bool DisplayStats() const { return displayStats_; }
    // Scale of the files the engine loads from resolution folders, for the application to read.
    void SetContentScaleFactor(float factor) { contentScale_ = factor; }
    float ContentScaleFactor() const { return contentScale_; }

    EventBus& Events() { return events_; }
    GLThreadQueue& GLQueue() { return queue_; }
    // Answers to the text-input dialog, from input scripts, for the text-input service to take.
    TextInputQueue& TextInput() { return textInput_; }
    // The text-input dialog shown over the stage.
    TextInputService& TextInputs() { return textInputs_; }
    // An answer for the text-input dialog is queued or still to come from the input script.
    bool TextAnswersAhead() const { return textInput_.Size() > 0 || script_.TextAhead(); }
    const RunOptions& Options() const { return options_; }
    bool InBackground() const { return background_; }
    // Ticks of the frame clock so far, counted from 1 during the first.
    long Tick() const { return tick_; }
    // Frames updated and drawn so far.
    long FramesDrawn() const { return framesDrawn_; }
    // The deltas given to the frames so far, summed: the time the game has seen.
    double ElapsedSeconds() const { return elapsedSeconds_; }

private:
    bool StartVideo();
    // One tick of the frame clock: events, input script, and a frame when animating. False when
    // the run is over.
    bool RunTick();
    // Ends the run: the stage goes, no engine is current. Returns `status`.
    int Finish(int status);
    void HandleEvents();
    void ApplyScript();
    void EnterBackground();
    void EnterForeground();
    void DeliverTouch(TouchPhase phase, int id, float nodeX, float nodeY);
    // Keeps every down matched by one up. A down of a key held is its OS repeat; the repeat of a
    // key not held (pressed before the window had the keyboard) is its press.
    void DeliverKey(Key key, bool down);
    void ReleaseKeys();
    void DeliverScripted(const ScriptedEvent& event);
    void RunFrame(double seconds);
    void DrawStats();
    void TakeScreenshot();

    RunOptions options_;
    AppListener* listener_ = nullptr;
    ContextAttributes attributes_;
    std::unique_ptr<Surface> view_;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<Stage> stage_;
    std::unique_ptr<TextWidget> statsText_;
    EventBus events_;
    GLThreadQueue queue_;
    TextInputQueue textInput_;
    InputScript script_;
    TextInputService textInputs_{*this};
    double interval_ = 1.0 / 60.0;
    double statsSeconds_ = 0;
    double elapsedSeconds_ = 0;
    long statsFrames_ = 0;
    float contentScale_ = 1.0f;
    long tick_ = 0;
    uint64_t previousTick_ = 0;
    long framesDrawn_ = 0;
    int exitStatus_ = 0;
    bool quit_ = false;
    bool animating_ = true;
    bool nextDeltaZero_ = false;
    bool displayStats_ = false;
    bool background_ = false;
    bool mouseDown_ = false;
    float lastMouseX_ = 0;
    float lastMouseY_ = 0;
    bool videoStarted_ = false;
    unsigned long long fingerIds_[8] = {};
    bool fingerUsed_[8] = {};
    bool keyDown_[kKeyCount] = {};
};

// Thread-safe: posts to the running engine's GL-thread queue. False (with a log line) when no
// engine runs.
bool RunOnGLThread(std::function<void()> function);

}  // namespace host
