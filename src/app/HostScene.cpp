/*
 * Carries the engine's callbacks into the game and the player's input out to the pad. Initialize
 * settles the frame size and resolution level, resets the clock and the queue, starts the
 * application and only then schedules updates. Update and Draw each wrap their application call in
 * a GL state capture and restore. The input callbacks just append to one bounded queue, which
 * Pad::Update drains on its own schedule, finding the stage through _instance.
 */
#include "app/HostScene.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "app/Application.h"
#include "app/PlatformServices.h"
#include "base/RunSeed.h"
#include "host/Engine.h"
#include "host/Files.h"
#include "host/Log.h"

namespace rinto {

HostScene* HostScene::_instance = nullptr;

namespace {

constexpr float kScreenWidth = 1920;
constexpr float kScreenHeight = 1080;
constexpr uint32_t kMaxDisplayWidth = 960;
constexpr uint32_t kMaxDisplayHeight = 540;

}  // namespace

HostScene::HostScene() : host::Stage(kScreenWidth, kScreenHeight) {
    _instance = this;
}

HostScene::~HostScene() {
    RemoveTouchListener(this);
    RemoveKeyListener(this);
    ApplicationDestroy();
    // Another stage constructed in the meantime has already put itself into _instance, so this one
    // clears the pointer only if it is still its own.
    if (_instance == this) _instance = nullptr;
}

HostScene::Display HostScene::ComputeDisplay(float designWidth, float designHeight, float frameWidth,
                                             float frameHeight, int maxTextureSize) {
    // Neither side may exceed what GL can hold in one texture; a limit of 0 or less skips the
    // clamp.
    if (maxTextureSize > 0) {
        frameWidth = std::min(frameWidth, static_cast<float>(maxTextureSize));
        frameHeight = std::min(frameHeight, static_cast<float>(maxTextureSize));
    }
    const float ratio = designWidth > 0 ? designHeight / designWidth : kScreenHeight / kScreenWidth;
    Display display{};
    display.width = static_cast<uint32_t>(std::ceil(frameWidth));
    display.height = static_cast<uint32_t>(std::ceil(frameWidth * ratio));
    // The first try fills the frame's width; if that is too tall, the height is filled instead. A
    // 2400 x 1080 frame with a 1920 x 1080 design gives 2400 x 1350 first, then 1920 x 1080, which
    // the cap below turns into 960 x 540.
    if (frameHeight < static_cast<float>(display.height)) {
        display.width = static_cast<uint32_t>(std::ceil(frameHeight / ratio));
        display.height = static_cast<uint32_t>(std::ceil(frameHeight));
    }
    if (display.width > kMaxDisplayWidth) {
        display.width = kMaxDisplayWidth;
        display.height = kMaxDisplayHeight;
    }
    const bool medium = display.width > static_cast<uint32_t>(kLevelWidths[0]);
    display.folder = medium ? "medium" : "small";
    display.contentScale = medium ? 2.0f / 3.0f : 1.0f / 3.0f;
    display.resolutionLevel = 2;
    // Picks the first level at least as wide as the display; level 2 stands when neither of the
    // first two is. A width of 640 gives level 0 and scale 3, 800 gives level 1 and scale 2.4, and
    // 960 gives level 2 and scale 2.
    for (int i = 0; i < 2; ++i) {
        if (static_cast<uint32_t>(kLevelWidths[i]) >= display.width) {
            display.resolutionLevel = i;
            break;
        }
    }
    display.resolutionScale = kScreenWidth / static_cast<float>(kLevelWidths[display.resolutionLevel]);
    return display;
}

bool HostScene::Initialize(float designWidth, float designHeight, float frameWidth, float frameHeight) {
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    const Display display =
        ComputeDisplay(designWidth, designHeight, frameWidth, frameHeight, maxTextureSize);
    displayWidth = display.width;
    displayHeight = display.height;
    resolutionLevel = display.resolutionLevel;
    resolutionScale = display.resolutionScale;
    host::Files::AddResolutionFolderFront(display.folder);
    if (host::Engine* engine = host::Engine::Current()) engine->SetContentScaleFactor(display.contentScale);

    host::Log("DisplaySize : %d, %d", static_cast<int>(displayWidth), static_cast<int>(displayHeight));
    host::Log("ResolutionLevel : %d", resolutionLevel);
    host::Log("ResolutionScale : %f", resolutionScale);
    host::Log("AppVersion : %s", GetAppVersion().c_str());
    host::Log("DocumentDir : %s", GetDocumentDir().c_str());
    host::Log("CachesDir : %s", GetCachesDir().c_str());
    host::Log("TemporaryDir : %s", GetTemporaryDir().c_str());
    // The one number that repeats this run's random choices (--seed).
    host::Log("RunSeed : %llu", static_cast<unsigned long long>(RunSeed::Get()));

    elapsedSeconds = 0;
    input_.clear();
    AddTouchListener(this, true);
    AddKeyListener(this);

    bool created = false;
    {
        GLStatus status;
        // The result is kept rather than returned here, because GLStatus puts the state back only
        // when restore() is called; a failed start must restore it too.
        created = ApplicationCreate();
        status.restore();
    }
    if (!created) return false;
    host::Log("Application initialize completed.");
    // Reached only after a successful start, so a failed one gets no updates.
    ScheduleUpdate();
    return true;
}

void HostScene::Update(double seconds) {
    elapsedSeconds += seconds;
    GLStatus status;
    // The game counts time in sixtieths of a second: a delta of 0.05 s becomes 3 frames.
    ApplicationUpdate(static_cast<float>(seconds * 60.0));
    status.restore();
}

void HostScene::Draw() {
    GLStatus status;
    ApplicationRender();
    status.restore();
}

void HostScene::Queue(const InputEvent& event) {
    // The newest event is the one dropped, so the order of those already queued stays intact. The
    // flag is cleared by the next accepted event, which gives one log line for each stretch of
    // overflow.
    if (input_.size() >= kMaxQueuedInput) {
        if (!overflowLogged_) host::Log("HostScene : input dropped, nothing takes it");
        overflowLogged_ = true;
        return;
    }
    overflowLogged_ = false;
    input_.push_back(event);
}

void HostScene::QueueTouch(host::TouchPhase phase, const host::Touch& touch) {
    InputEvent event;
    event.kind = InputEvent::INPUT_TOUCH;
    event.phase = phase;
    event.x = static_cast<int32_t>(touch.x);
    // The host's y grows upwards and the pad's downwards, so a touch at y 1000 is queued as 80.
    event.y = static_cast<int32_t>(kScreenHeight - touch.y);
    Queue(event);
}

bool HostScene::OnTouchBegan(const host::Touch& touch) {
    // Moves and ends carry no id into the queue and are not checked for one, so this refusal is
    // what keeps a second finger from mixing with the first.
    if (touch.id != 0) return false;
    QueueTouch(host::TouchPhase::Began, touch);
    return true;
}

void HostScene::OnTouchMoved(const host::Touch& touch) {
    QueueTouch(host::TouchPhase::Moved, touch);
}
void HostScene::OnTouchEnded(const host::Touch& touch) {
    QueueTouch(host::TouchPhase::Ended, touch);
}
void HostScene::OnTouchCancelled(const host::Touch& touch) {
    QueueTouch(host::TouchPhase::Cancelled, touch);
}

void HostScene::OnKeyDown(host::Key key, bool repeat) {
    InputEvent event;
    event.kind = InputEvent::INPUT_KEY_DOWN;
    event.key = key;
    event.repeat = repeat;
    Queue(event);
}

void HostScene::OnKeyUp(host::Key key) {
    InputEvent event;
    event.kind = InputEvent::INPUT_KEY_UP;
    event.key = key;
    Queue(event);
}

void HostScene::OnWheel(int notches) {
    InputEvent event;
    event.kind = InputEvent::INPUT_WHEEL;
    event.notches = notches;
    Queue(event);
}

}  // namespace rinto
