/*
 * Runs the application's main loop on SDL and OpenGL ES, from start-up to the final status. Run
 * prepares the script, signals and video, lets the listener launch (which must create a view and a
 * stage), then hands RunTick to FrameLoop. Each tick takes SDL events first, then scripted ones,
 * and draws a frame if the run goes on and is animating. Real and scripted input meet in
 * DeliverTouch and DeliverKey, so the stage cannot tell them apart. background_ shuts out input
 * while the application is off the screen.
 */
#include "host/Engine.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <utility>

#include "host/Files.h"
#include "host/FrameLoop.h"
#include "host/FrameStats.h"
#include "host/Log.h"
#include "host/Painter.h"
#include "host/PngImage.h"
#include "host/Stage.h"
#include "host/Surface.h"
#include "host/TextWidget.h"

namespace host {
namespace {

// The engine between a successful StartVideo and Finish. Atomic because RunOnGLThread reads it
// from whatever thread calls it.
std::atomic<Engine*> g_current{nullptr};

// A signal handler may do very little; it stores the number in this type, which the language
// allows, and RunTick acts on it later.
volatile std::sig_atomic_t g_terminationSignal = 0;

extern "C" void OnTerminationSignal(int signal) {
    g_terminationSignal = signal;
}

// SIGTERM and SIGINT end a run as closing the window does, so the application can still save;
// a second one kills at once (SA_RESETHAND). The previous handlers come back with the run's end.
class TerminationSignals {
public:
    TerminationSignals() {
        // A signal left from an earlier run must not end this one.
        g_terminationSignal = 0;
        struct sigaction action = {};
        action.sa_handler = OnTerminationSignal;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, &previousTerm_);
        sigaction(SIGINT, &action, &previousInt_);
    }
    ~TerminationSignals() {
        sigaction(SIGTERM, &previousTerm_, nullptr);
        sigaction(SIGINT, &previousInt_, nullptr);
    }
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    static int Received() { return g_terminationSignal; }

private:
    struct sigaction previousTerm_ = {};
    struct sigaction previousInt_ = {};
};

// Scripted and logged coordinates use this screen whatever the design size is.
constexpr float kLogicalWidth = 1920;
constexpr float kLogicalHeight = 1080;
// Shares its numbers with the finger slots: slot 0 is not given to a finger while the mouse holds
// it.
constexpr int kMouseTouchId = 0;
constexpr int kMaxFingers = 8;

// The keys a game can use; the others are not reported.
bool KeyFromSdl(SDL_Keycode code, Key* key) {
    // Both Ctrl keys and both Enter keys report the same Key. On false, *key is left unset and
    // must not be read.
    switch (code) {
        case SDLK_UP:
            *key = Key::Up;
            return true;
        case SDLK_DOWN:
            *key = Key::Down;
            return true;
        case SDLK_LEFT:
            *key = Key::Left;
            return true;
        case SDLK_RIGHT:
            *key = Key::Right;
            return true;
        case SDLK_PAGEUP:
            *key = Key::PageUp;
            return true;
        case SDLK_PAGEDOWN:
            *key = Key::PageDown;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            *key = Key::Enter;
            return true;
        case SDLK_SPACE:
            *key = Key::Space;
            return true;
        case SDLK_ESCAPE:
            *key = Key::Escape;
            return true;
        case SDLK_BACKSPACE:
            *key = Key::Backspace;
            return true;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            *key = Key::Ctrl;
            return true;
        case SDLK_DELETE:
            *key = Key::Delete;
            return true;
        case SDLK_TAB:
            *key = Key::Tab;
            return true;
        case SDLK_HOME:
            *key = Key::Home;
            return true;
        case SDLK_END:
            *key = Key::End;
            return true;
        case SDLK_a:
            *key = Key::A;
            return true;
        case SDLK_h:
            *key = Key::H;
            return true;
        case SDLK_v:
            *key = Key::V;
            return true;
        default:
            return false;
    }
}

// Two physical keys make one Key: the first let go must not end the press of the other.
bool TwinStillDown(SDL_Keycode code) {
    SDL_Scancode twin = SDL_SCANCODE_UNKNOWN;
    switch (code) {
        case SDLK_LCTRL:
            twin = SDL_SCANCODE_RCTRL;
            break;
        case SDLK_RCTRL:
            twin = SDL_SCANCODE_LCTRL;
            break;
        case SDLK_RETURN:
            twin = SDL_SCANCODE_KP_ENTER;
            break;
        case SDLK_KP_ENTER:
            twin = SDL_SCANCODE_RETURN;
            break;
        default:
            return false;
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // The state array is indexed by scancode, hence the scancode twins. Letting go of left Ctrl
    // while right Ctrl is down gives true, and HandleEvents drops that release.
    return state && twin < count && state[twin] != 0;
}

}  // namespace

Engine::Engine(RunOptions options) : options_(std::move(options)) {}

Engine::~Engine() {
    // The stage, the text and the painter go before the view, because they may hold GL objects
    // that need its context to be freed. SDL goes last, as the view is built on it.
    stage_.reset();
    statsText_.reset();
    painter_.reset();
    view_.reset();
    if (videoStarted_) SDL_Quit();
}

Engine* Engine::Current() {
    return g_current.load(std::memory_order_acquire);
}

bool RunOnGLThread(std::function<void()> function) {
    Engine* engine = Engine::Current();
    // Without an engine the function is dropped, not kept for a later run. Otherwise it waits for
    // the next RunFrame, so it does not run while animation is stopped.
    if (!engine) {
        Log("RunOnGLThread : no engine is running");
        return false;
    }
    engine->GLQueue().Post(std::move(function));
    return true;
}

bool Engine::StartVideo() {
    // Override: an inherited SDL_VIDEODRIVER must not turn a headless run into a windowed one.
    if (options_.headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // Like the other hints here, it has to be set before SDL_Init starts the drivers. It makes SDL
    // create X11 contexts through EGL instead of GLX.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // The run's own handlers (TerminationSignals) take SIGTERM and SIGINT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!options_.audio) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log("engine : SDL_Init failed : %s", SDL_GetError());
        return false;
    }
    videoStarted_ = true;
    return true;
}

bool Engine::CreateView(const std::string& name) {
    // A second call keeps the first view and ignores the new name.
    if (view_) return true;
    std::string error;
    view_ = Surface::Create(name, options_.windowWidth, options_.windowHeight, options_.headless, attributes_,
                            &error);
    if (!view_) {
        Log("engine : cannot create the view : %s", error.c_str());
        return false;
    }
    painter_ = Painter::Create();
    // No failure: RunFrame then calls the stage's Draw instead of Render.
    if (!painter_) Log("engine : widgets are not drawn");
    Log("engine : view \"%s\" %d x %d, %s", name.c_str(), view_->FrameWidth(), view_->FrameHeight(),
        reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

void Engine::RunStage(std::unique_ptr<Stage> stage) {
    // A plain assignment would install the new stage before destroying the old one. This way
    // stage_ is null while the old one is torn down, and input delivered meanwhile goes nowhere.
    stage_.reset();
    stage_ = std::move(stage);
}

void Engine::SetAnimationInterval(double seconds) {
    // Zero and negative values leave the old interval in force.
    if (seconds > 0) interval_ = seconds;
}

int Engine::Run(AppListener& listener) {
    if (Current()) {
        Log("engine : another engine is running");
        return 1;
    }
    // Kept as a bare pointer, so the listener has to outlive the run.
    listener_ = &listener;
    // Loaded before video starts, so an unreadable script ends the run without opening a window.
    if (!options_.inputFile.empty()) {
        std::string error;
        if (!script_.Load(options_.inputFile, &error)) {
            Log("engine : %s", error.c_str());
            return 1;
        }
    }
    if (!options_.screenshotDir.empty() && !Files::CreateDirectories(options_.screenshotDir)) return 1;
    // Lives until Run returns, so the handlers also cover the launch and the termination.
    const TerminationSignals signals;
    if (!StartVideo()) return 1;
    // Must come before OnLaunch: CreateView passes these attributes to the surface.
    attributes_ = listener.OnContextAttributes();
    // Set before OnLaunch so that code called from there finds the engine through Current.
    g_current.store(this, std::memory_order_release);

    if (!listener.OnLaunch()) {
        Log("engine : the application did not launch");
        return Finish(1);
    }
    if (!view_ || !stage_) {
        Log("engine : the application launched without a view or a stage");
        return Finish(1);
    }
    // Taken after the launch, so the time spent loading does not count in the first frame's step.
    previousTick_ = SDL_GetPerformanceCounter();
    // The interval is passed as a function, so a change made during the run can take effect. The
    // last callback tells the listener before Finish, while the stage and Current are still there.
    return FrameLoop::Run([this] { return RunTick(); }, [this] { return interval_; }, !options_.fixedStep,
                          [this, &listener] {
                              listener.OnTerminate();
                              return Finish(exitStatus_);
                          });
}

bool Engine::RunTick() {
    const Uint64 tickStart = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    // The first tick is 1. Ticks without a drawn frame count too; the script, the screenshots and
    // the frame limit all go by this number.
    ++tick_;
    HandleEvents();
    ApplyScript();
    if (const int signal = TerminationSignals::Received()) {
        Log("engine : signal %d; quitting", signal);
        quit_ = true;
    }
    if (quit_) return false;
    textInputs_.Frame();
    if (animating_ && stage_) {
        // With a fixed step every frame advances by the interval, however long it really took, so
        // runs can be repeated. Otherwise the step is the real time since the previous tick.
        double seconds =
            options_.fixedStep ? interval_ : static_cast<double>(tickStart - previousTick_) / frequency;
        if (nextDeltaZero_) {
            seconds = 0;
            nextDeltaZero_ = false;
        }
        RunFrame(seconds);
    }
    // Updated even when no frame was run, so the first step after a stop of the animation covers
    // one tick and not the whole pause.
    previousTick_ = tickStart;
    // Zero means no limit. With a limit of 3, ticks 1 and 2 go on, and the third does its work
    // before it ends the run.
    if (options_.frames > 0 && tick_ >= options_.frames) return false;
    return !quit_;
}

int Engine::Finish(int status) {
    // The stage goes first, while its context is still current.
    stage_.reset();
    // Cleared only after the stage is gone, so its destructor can still reach the engine.
    g_current.store(nullptr, std::memory_order_release);
    listener_ = nullptr;
    return status;
}

void Engine::RunFrame(double seconds) {
    elapsedSeconds_ += seconds;
    // Posted functions run before the update, so what they change shows in this same frame.
    queue_.Drain();
    if (stage_->UpdateScheduled()) stage_->Update(seconds);
    // The update may have taken the stage away; then nothing is drawn or presented.
    if (!stage_) return;

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, view_->FrameWidth(), view_->FrameHeight());
    // glClear obeys the scissor box and the colour mask. If the last frame left either set, only
    // part of the screen would be cleared.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const PixelRect viewport = view_->Viewport();
    // Narrowed only after the clear, so the parts of the frame outside the viewport stay black.
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    if (painter_) {
        stage_->Render(*painter_);
    } else {
        stage_->Draw();
    }
    statsSeconds_ += seconds;
    ++statsFrames_;
    if (displayStats_ && painter_) DrawStats();
    ++framesDrawn_;
    FrameStats::EndFrame();
    // Has to come before Present, after which the back buffer's content is no longer defined. The
    // statistics are already drawn and so appear in the picture. A value of 30 saves ticks 30, 60
    // and so on.
    if (options_.screenshotEvery > 0 && tick_ % options_.screenshotEvery == 0) TakeScreenshot();
    view_->Present();
}

void Engine::DrawStats() {
    // Refreshed twice a second; building a text texture every frame would dominate the counts.
    if (!statsText_ || statsSeconds_ >= 0.5) {
        const FrameCounts counts = FrameStats::Current();
        char text[96];
        // 30 frames in 0.5 s give 60.0 fps. The seconds are the steps given to the stage, so with
        // a fixed step the figure follows the interval, not the real speed. The sum can be zero
        // when the text is first built.
        const double fps = statsSeconds_ > 0 ? static_cast<double>(statsFrames_) / statsSeconds_ : 0;
        std::snprintf(text, sizeof(text), "%.1f fps  %u draws  %u vertices", fps, counts.drawCalls,
                      counts.vertices);
        statsText_ = std::make_unique<TextWidget>(text, 28, 0xFFFFFF80);
        statsText_->SetPosition(8, 8);
        statsSeconds_ = 0;
        statsFrames_ = 0;
    }
    // Begins again in the stage's design size, so the text's position is in design units.
    painter_->Begin(stage_->DesignWidth(), stage_->DesignHeight());
    statsText_->Visit(*painter_, 0, 0);
}

void Engine::TakeScreenshot() {
    PngImage image;
    if (!view_->ReadPixels(&image)) {
        Log("engine : cannot read the frame for a screenshot");
        return;
    }
    char name[32];
    // Tick 120 becomes frame-000120.png; the padding keeps the files in order when sorted by name.
    std::snprintf(name, sizeof(name), "frame-%06ld.png", tick_);
    std::string path = options_.screenshotDir;
    // An empty directory stays empty, which puts the file in the current directory.
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    if (image.Save(path)) Log("screenshot : %s", path.c_str());
}

void Engine::EnterBackground() {
    // Several window events can report one change; the listener hears of it once.
    if (background_) return;
    background_ = true;
    // Touches still down end here: their real ends come, if at all, while input is ignored, and
    // would leave them down for ever and their fingers holding a number.
    mouseDown_ = false;
    for (bool& used : fingerUsed_) used = false;
    if (stage_) stage_->CancelAllTouches();
    // DeliverKey does not look at background_, so the releases still reach the stage. The listener
    // is told last, when no key or touch is down any more.
    ReleaseKeys();
    if (listener_) listener_->OnEnterBackground();
}

void Engine::EnterForeground() {
    if (!background_) return;
    background_ = false;
    if (listener_) listener_->OnEnterForeground();
}

void Engine::DeliverTouch(TouchPhase phase, int id, float nodeX, float nodeY) {
    if (!stage_) return;
    Touch touch;
    touch.id = id;
    touch.x = nodeX;
    touch.y = nodeY;
    stage_->DispatchTouch(phase, touch);
}

void Engine::DeliverKey(Key key, bool down) {
    bool& held = keyDown_[static_cast<int>(key)];
    // A release of a key that is not held is dropped. This happens when ReleaseKeys has let go of
    // a key and its real release arrives later.
    if (!down && !held) return;
    const bool repeat = down && held;
    // Stored before the dispatch, so a handler that causes another delivery meets the new state. A
    // second press without a release counts as a repeat.
    held = down;
    if (stage_) stage_->DispatchKey(key, down, repeat);
}

void Engine::ReleaseKeys() {
    for (int i = 0; i < kKeyCount; ++i) {
        if (keyDown_[i]) DeliverKey(static_cast<Key>(i), false);
    }
}

void Engine::DeliverScripted(const ScriptedEvent& event) {
    const float designWidth = view_ ? view_->DesignWidth() : kLogicalWidth;
    const float designHeight = view_ ? view_->DesignHeight() : kLogicalHeight;
    switch (event.kind) {
        // ApplyScript handles these two itself, since they must work in the background as well.
        case ScriptedEvent::Kind::Background:
        case ScriptedEvent::Kind::Foreground:
            break;
        case ScriptedEvent::Kind::Touch:
            // Scripts measure y from the top, the stage from the bottom. With a 1280 x 720 design,
            // the scripted point (960, 270) becomes x = 640 and y = 810 * 720 / 1080 = 540.
            DeliverTouch(event.phase, event.id, event.x * designWidth / kLogicalWidth,
                         (kLogicalHeight - event.y) * designHeight / kLogicalHeight);
            break;
        case ScriptedEvent::Kind::KeyDown:
            DeliverKey(event.key, true);
            break;
        case ScriptedEvent::Kind::KeyUp:
            DeliverKey(event.key, false);
            break;
        case ScriptedEvent::Kind::Wheel:
            // No pointer: at the centre of the screen.
            if (stage_) stage_->DispatchScroll(designWidth / 2, designHeight / 2, event.notches);
            break;
        case ScriptedEvent::Kind::Text:
            // The flag marks a cancelled entry; here it is false and the text counts.
            textInput_.Push({false, event.text});
            break;
        case ScriptedEvent::Kind::TextCancel:
            textInput_.Push({true, {}});
            break;
    }
}

void Engine::ApplyScript() {
    if (script_.Finished()) return;
    // Events ignored in the background are used up all the same; they do not come back when the
    // application returns.
    for (const ScriptedEvent& event : script_.Take(tick_)) {
        if (event.kind == ScriptedEvent::Kind::Background) {
            EnterBackground();
        } else if (event.kind == ScriptedEvent::Kind::Foreground) {
            EnterForeground();
        } else if (background_) {
            // As with the mouse, keys and fingers: an application off the screen gets no input.
            Log("input script : input of frame %ld ignored in the background", event.frame);
        } else {
            DeliverScripted(event);
        }
    }
}

void Engine::HandleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Text entry sees each event first, and what it takes does not reach the keys or touches
        // below.
        if (textInputs_.HandleEvent(event)) continue;
        switch (event.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (!view_ || event.window.windowID != view_->WindowId()) break;
                // The offscreen driver reports its hidden window; only a real window has a
                // visibility that means anything.
                if (options_.headless) break;
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        EnterBackground();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    // A minimized window can come back maximized, so this counts as a return as
                    // well.
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        EnterForeground();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // The releases may now go to another window, so held keys and the mouse
                        // touch end here. The event carries no position; the last one of the mouse
                        // touch is used.
                        ReleaseKeys();
                        if (mouseDown_) {
                            mouseDown_ = false;
                            float x = 0;
                            float y = 0;
                            view_->WindowToNode(lastMouseX_, lastMouseY_, &x, &y);
                            DeliverTouch(TouchPhase::Cancelled, kMouseTouchId, x, y);
                        }
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION: {
                if (!view_ || background_) break;
                const bool isMotion = event.type == SDL_MOUSEMOTION;
                // Fingers arrive as touch events; SDL's mouse copies of them would count twice.
                if (isMotion ? event.motion.which == SDL_TOUCH_MOUSEID
                             : event.button.which == SDL_TOUCH_MOUSEID)
                    break;
                if (!isMotion && event.button.button == SDL_BUTTON_RIGHT) {
                    // The right button acts as a key and starts no touch, so it has no position.
                    DeliverKey(Key::MouseRight, event.type == SDL_MOUSEBUTTONDOWN);
                    break;
                }
                if (!isMotion && event.button.button != SDL_BUTTON_LEFT) break;
                const float windowX = static_cast<float>(isMotion ? event.motion.x : event.button.x);
                const float windowY = static_cast<float>(isMotion ? event.motion.y : event.button.y);
                float x = 0;
                float y = 0;
                view_->WindowToNode(windowX, windowY, &x, &y);
                if (event.type == SDL_MOUSEBUTTONDOWN) {
                    if (mouseDown_) break;
                    mouseDown_ = true;
                    DeliverTouch(TouchPhase::Began, kMouseTouchId, x, y);
                } else if (event.type == SDL_MOUSEMOTION) {
                    // Movement without the left button is not reported; a touch exists only while
                    // it is down.
                    if (!mouseDown_) break;
                    DeliverTouch(TouchPhase::Moved, kMouseTouchId, x, y);
                } else {
                    if (!mouseDown_) break;
                    mouseDown_ = false;
                    // Released outside the window: the touch did not end on the screen.
                    DeliverTouch(
                        view_->InsideWindow(windowX, windowY) ? TouchPhase::Ended : TouchPhase::Cancelled,
                        kMouseTouchId, x, y);
                }
                // Reached only for events of a mouse touch, so it holds the place a lost focus
                // cancels at.
                lastMouseX_ = windowX;
                lastMouseY_ = windowY;
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (!view_ || !stage_ || background_) break;
                int mouseX = 0;
                int mouseY = 0;
                SDL_GetMouseState(&mouseX, &mouseY);
                float x = 0;
                float y = 0;
                view_->WindowToNode(static_cast<float>(mouseX), static_cast<float>(mouseY), &x, &y);
                // A flipped wheel reports the opposite sign; negating it gives both settings the
                // same meaning.
                const int notches =
                    event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
                stage_->DispatchScroll(x, y, notches);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (background_) break;
                Key key;
                if (!KeyFromSdl(event.key.keysym.sym, &key)) break;
                // With both Ctrl keys down, the first release is dropped here and the second one
                // ends the press.
                if (event.type == SDL_KEYUP && TwinStillDown(event.key.keysym.sym)) break;
                DeliverKey(key, event.type == SDL_KEYDOWN);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (!view_ || background_) break;
                // Finger ids of the device become small numbers, the lowest free one first.
                int slot = -1;
                for (int i = 0; i < kMaxFingers; ++i) {
                    if (fingerUsed_[i] &&
                        fingerIds_[i] == static_cast<unsigned long long>(event.tfinger.fingerId))
                        slot = i;
                }
                if (event.type == SDL_FINGERDOWN && slot < 0) {
                    for (int i = 0; i < kMaxFingers && slot < 0; ++i) {
                        // With fingers 0 and 1 down and 0 lifted, the next finger becomes 0 again.
                        if (!fingerUsed_[i] && !(i == kMouseTouchId && mouseDown_)) slot = i;
                    }
                    // All slots are taken. The finger gets no number, so its later moves and its
                    // end find no slot and are dropped too.
                    if (slot < 0) break;
                    fingerUsed_[slot] = true;
                    fingerIds_[slot] = static_cast<unsigned long long>(event.tfinger.fingerId);
                } else if (slot < 0) {
                    break;
                }
                int windowWidth = 0;
                int windowHeight = 0;
                SDL_Window* window = SDL_GetWindowFromID(view_->WindowId());
                SDL_GetWindowSize(window, &windowWidth, &windowHeight);
                float x = 0;
                float y = 0;
                // SDL gives finger positions as fractions of the window: 0.5 in a window 1280 wide
                // is 640.
                view_->WindowToNode(event.tfinger.x * static_cast<float>(windowWidth),
                                    event.tfinger.y * static_cast<float>(windowHeight), &x, &y);
                if (event.type == SDL_FINGERDOWN) {
                    DeliverTouch(TouchPhase::Began, slot, x, y);
                } else if (event.type == SDL_FINGERMOTION) {
                    DeliverTouch(TouchPhase::Moved, slot, x, y);
                } else {
                    // Freed before the delivery; the id is already in slot, and the next finger
                    // may take the number.
                    fingerUsed_[slot] = false;
                    DeliverTouch(TouchPhase::Ended, slot, x, y);
                }
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace host
