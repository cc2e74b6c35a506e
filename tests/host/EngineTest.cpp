/*
 * Runs the whole engine without a visible window and compares what reaches the stage with an
 * expected log. A test writes an input script or sets a hook, calls Run for a number of ticks, and
 * RecordingApp launches a RecordingStage that logs each event with its tick. The log belongs to
 * the app, so it can still be read after the engine and its stage are gone. Input is expected
 * before the update of its tick. Screenshots, start-up failures and viewport fitting are checked
 * by their own results.
 */
#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/Engine.h"
#include "host/PngImage.h"
#include "host/Stage.h"
#include "host/Surface.h"

namespace host {
namespace {

// Declared apart from the definition because GCC does not accept the attribute there; it lets the
// compiler check the arguments against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    // Longer text is cut at 127 characters, which is enough for the short log lines.
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// Indexed by the numeric value of Key, so the order must follow that enumeration. The assertion
// below catches a changed count but not a changed order.
const char* const kKeyNames[] = {"up",    "down",   "left",      "right", "pageup",     "pagedown", "enter",
                                 "space", "escape", "backspace", "ctrl",  "delete",     "tab",      "home",
                                 "end",   "a",      "h",         "v",     "mouse-right"};
static_assert(std::size(kKeyNames) == kKeyCount);

// Records what reaches it, prefixed with the tick of the frame clock.
class RecordingStage : public Stage, public TouchListener, public KeyListener {
public:
    RecordingStage(std::vector<std::string>* log) : Stage(1920, 1080), log_(log) {}
    void Update(double seconds) override {
        deltas.push_back(seconds);
        Add(Format("update %.4f", seconds));
        if (onUpdate) onUpdate();
    }
    void Draw() override {
        // Blue over the design area, its top half red: shows orientation and letter-box.
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glEnable(GL_SCISSOR_TEST);
        // A clear ignores the viewport; the scissor keeps it inside.
        glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // GL counts rows from the bottom, so the upper half starts at half the height. Subtracting
        // the half covers odd heights: of 225 rows the red part starts at 112 and takes 113.
        glScissor(viewport[0], viewport[1] + viewport[3] / 2, viewport[2], viewport[3] - viewport[3] / 2);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    bool OnTouchBegan(const Touch& touch) override {
        Record("began", touch);
        // Only touch 0 is accepted. Any other id is refused at its start, which lets the tests see
        // that nothing more arrives for it.
        return touch.id == 0;
    }
    void OnTouchMoved(const Touch& touch) override { Record("moved", touch); }
    void OnTouchEnded(const Touch& touch) override { Record("ended", touch); }
    void OnTouchCancelled(const Touch& touch) override { Record("cancelled", touch); }
    void OnKeyDown(Key key, bool repeat) override {
        Add(Format("key %s down%s", kKeyNames[static_cast<int>(key)], repeat ? " repeat" : ""));
    }
    void OnKeyUp(Key key) override { Add(Format("key %s up", kKeyNames[static_cast<int>(key)])); }
    void OnWheel(int notches) override { Add(Format("wheel %d", notches)); }

    // Needs a running engine for the tick. The line is appended after formatting, so the prefix
    // does not count towards its length limit.
    void Add(const std::string& line) { log_->push_back(Format("%ld ", Engine::Current()->Tick()) + line); }

    std::vector<double> deltas;
    // Runs after the update has been logged, so events or functions that a hook posts appear in
    // the log after that line.
    std::function<void()> onUpdate;

private:
    void Record(const char* phase, const Touch& touch) {
        Add(Format("%s %d %.1f %.1f", phase, touch.id, touch.x, touch.y));
    }
    std::vector<std::string>* log_;
};

// Builds the view and the stage on launch, and stops or restarts the frames when the engine
// reports background or foreground. It keeps the log, which has to outlive the stage that writes
// to it.
class RecordingApp : public AppListener {
public:
    bool OnLaunch() override {
        Engine* engine = Engine::Current();
        if (!engine->CreateView("engine test")) return false;
        engine->View()->SetDesignResolution(1920, 1080, FitPolicy::ShowAll);
        auto stage = std::make_unique<RecordingStage>(&log);
        stage->ScheduleUpdate();
        stage->AddTouchListener(stage.get(), true);
        stage->AddKeyListener(stage.get());
        // Ownership passes to the engine below, so the plain pointer is taken first. It is good
        // only while the engine keeps the stage.
        this->stage = stage.get();
        // The hook runs before the first frame, early enough for a test to install onUpdate.
        if (setUp) setUp(*this->stage);
        engine->RunStage(std::move(stage));
        return true;
    }
    void OnEnterBackground() override {
        // Logged before the animation stops, so the line carries the tick at which the event came.
        stage->Add("background");
        Engine::Current()->StopAnimation();
    }
    void OnEnterForeground() override {
        stage->Add("foreground");
        Engine::Current()->StartAnimation();
    }

    std::vector<std::string> log;
    RecordingStage* stage = nullptr;
    std::function<void(RecordingStage&)> setUp;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name is part of the path, so tests do not meet in one directory.
        directory_ =
            std::filesystem::temp_directory_path() /
            (std::string("rinto-engine-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left.
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
        options_.headless = true;
        // Each update gets 1/60 s whatever the real time taken, which is why the logs can expect
        // 0.0167 exactly.
        options_.fixedStep = true;
        options_.audio = false;
        // A square window forces bars around the 16:9 design area.
        options_.windowWidth = 400;
        options_.windowHeight = 400;
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    void WriteScript(const char* text) {
        const std::string path = (directory_ / "input.txt").string();
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
        options_.inputFile = path;
    }

    int Run(long frames) {
        options_.frames = frames;
        // The engine lives only for this call; afterwards the tests look at the log and at files.
        Engine engine(options_);
        return engine.Run(app_);
    }

    std::filesystem::path directory_;
    RunOptions options_;
    RecordingApp app_;
};

TEST_F(EngineTest, ScriptedTouchesArriveInNodeSpaceBeforeTheirFrame) {
    // A line holds the tick, the phase, x, y and an optional touch id that defaults to 0. Script
    // points count y from the top and node space from the bottom, so 100 arrives as 1080 - 100 =
    // 980.
    WriteScript(
        "2 began 100 100\n"
        "3 moved 960 540\n"
        "3 ended 1919 0\n"
        "4 began 10 20 1\n"
        "4 moved 30 40 1\n"
        "4 ended 30 40 1\n"
        "4 moved 5 5\n");
    ASSERT_EQ(Run(4), 0);
    const std::vector<std::string> expected = {
        "1 update 0.0167",
        "2 began 0 100.0 980.0",
        "2 update 0.0167",
        "3 moved 0 960.0 540.0",
        "3 ended 0 1919.0 1080.0",
        "3 update 0.0167",
        // A refused touch gets nothing after its start; a move without a touch goes nowhere.
        "4 began 1 10.0 1060.0",
        "4 update 0.0167",
    };
    EXPECT_EQ(app_.log, expected);
}

TEST_F(EngineTest, BackgroundStopsFramesUntilForeground) {
    // The tick goes on counting in the background, though no update runs from 3 to 5. The second
    // background and the second foreground change nothing and are not logged.
    WriteScript(
        "3 background\n"
        "4 background\n"
        "6 foreground\n"
        "7 foreground\n");
    ASSERT_EQ(Run(7), 0);
    const std::vector<std::string> expected = {
        "1 update 0.0167", "2 update 0.0167", "3 background",
        "6 foreground",    "6 update 0.0167", "7 update 0.0167",
    };
    EXPECT_EQ(app_.log, expected);
}

TEST_F(EngineTest, BackgroundCancelsTheTouchesDownAndTakesNoneUntilForeground) {
    // Touch 0 is accepted and touch 1 refused, so only touch 0 is cancelled at tick 4. Its end at
    // tick 7 then belongs to no touch.
    WriteScript(
        "2 began 100 100\n"
        "2 began 200 200 1\n"
        "3 moved 150 150\n"
        "4 background\n"
        "5 moved 300 300\n"
        "5 ended 300 300\n"
        "5 began 400 400\n"
        "6 foreground\n"
        "7 ended 150 150\n"
        "7 began 500 500\n");
    ASSERT_EQ(Run(7), 0);
    const std::vector<std::string> expected = {
        "1 update 0.0167",
        "2 began 0 100.0 980.0",
        "2 began 1 200.0 880.0",
        "2 update 0.0167",
        "3 moved 0 150.0 930.0",
        "3 update 0.0167",
        // At the last point the touch reached; the refused touch 1 has nobody to tell.
        "4 cancelled 0 150.0 930.0",
        "4 background",
        "6 foreground",
        "6 update 0.0167",
        // The end of a cancelled touch goes nowhere; a new one begins as usual.
        "7 began 0 500.0 580.0",
        "7 update 0.0167",
    };
    EXPECT_EQ(app_.log, expected);
}

TEST_F(EngineTest, ScriptedKeysWheelAndTextArriveBeforeTheirFrame) {
    // A key without down or up is a full press, and "decide" arrives as enter. The text lines
    // reach the text input and not the stage, so they leave nothing in the log.
    WriteScript(
        "2 key decide\n"
        "3 key ctrl down\n"
        "3 key ctrl down\n"
        "4 wheel 2\n"
        "4 text ひより\n"
        "5 key ctrl up\n"
        "5 key ctrl up\n"
        "5 text-cancel\n");
    size_t answersAtFour = 0;
    app_.setUp = [&](RecordingStage& stage) {
        stage.onUpdate = [&] {
            // Read during the update of tick 4 to show that the scripted text is waiting by then;
            // the cancel at tick 5 must not be counted.
            if (Engine::Current()->Tick() == 4) answersAtFour = Engine::Current()->TextInput().Size();
        };
    };
    ASSERT_EQ(Run(5), 0);
    const std::vector<std::string> expected = {
        "1 update 0.0167",
        "2 key enter down",
        "2 key enter up",
        "2 update 0.0167",
        "3 key ctrl down",
        // A second down of a held key is its repeat.
        "3 key ctrl down repeat",
        "3 update 0.0167",
        "4 wheel 2",
        "4 update 0.0167",
        // An up of a key not held goes nowhere.
        "5 key ctrl up",
        "5 update 0.0167",
    };
    EXPECT_EQ(app_.log, expected);
    EXPECT_EQ(answersAtFour, 1u);
}

// SDL's own events, as a keyboard and a mouse would send them.
TEST_F(EngineTest, KeyboardAndMouseEventsBecomeKeysAndWheelNotches) {
    auto key = [](Uint32 type, SDL_Keycode code, bool repeat = false) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = code;
        event.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&event);
    };
    // Events pushed during one update are handled at the start of the next tick, so those of tick
    // 1 are logged under 2.
    app_.setUp = [&](RecordingStage& stage) {
        stage.onUpdate = [&] {
            SDL_Event event{};
            switch (Engine::Current()->Tick()) {
                case 1:
                    // The keypad's enter counts as enter and the right ctrl as ctrl. F1 matches no
                    // key of the engine and leaves no line.
                    key(SDL_KEYDOWN, SDLK_KP_ENTER);
                    key(SDL_KEYDOWN, SDLK_KP_ENTER, true);
                    key(SDL_KEYUP, SDLK_KP_ENTER);
                    key(SDL_KEYDOWN, SDLK_F1);
                    key(SDL_KEYDOWN, SDLK_RCTRL);
                    break;
                case 2:
                    event.type = SDL_MOUSEBUTTONDOWN;
                    event.button.button = SDL_BUTTON_RIGHT;
                    SDL_PushEvent(&event);
                    event.type = SDL_MOUSEBUTTONUP;
                    SDL_PushEvent(&event);
                    // SDL_Event is a union, so the button data is wiped before the wheel fields
                    // are set.
                    event = SDL_Event{};
                    event.type = SDL_MOUSEWHEEL;
                    event.wheel.y = 1;
                    // A flipped wheel reports the opposite sign, so y = 1 arrives as -1 notch.
                    event.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
                    SDL_PushEvent(&event);
                    // A repeat of a key that went down before the window had the keyboard.
                    key(SDL_KEYDOWN, SDLK_h, true);
                    break;
                default:
                    break;
            }
        };
    };
    // Ctrl and h were never released, so going to the background has to send their key-ups before
    // the stage hears of it.
    WriteScript("4 background\n");
    ASSERT_EQ(Run(4), 0);
    const std::vector<std::string> expected = {
        "1 update 0.0167",
        "2 key enter down",
        "2 key enter down repeat",
        "2 key enter up",
        "2 key ctrl down",
        "2 update 0.0167",
        "3 key mouse-right down",
        "3 key mouse-right up",
        "3 wheel -1",
        "3 key h down",
        "3 update 0.0167",
        // Keys still down are let go when the application leaves the screen.
        "4 key ctrl up",
        "4 key h up",
        "4 background",
    };
    EXPECT_EQ(app_.log, expected);
}

TEST_F(EngineTest, FunctionsFromOtherThreadsRunOnTheGLThreadInOrderBeforeTheNextUpdate) {
    const std::thread::id glThread = std::this_thread::get_id();
    std::vector<int> order;
    std::vector<bool> onGLThread;
    app_.setUp = [&](RecordingStage& stage) {
        stage.onUpdate = [&] {
            if (Engine::Current()->Tick() != 1) return;
            std::thread worker([&] {
                for (int i = 0; i < 3; ++i) {
                    // The counter is captured by value because the function runs in a later tick,
                    // long after the loop has ended.
                    EXPECT_TRUE(RunOnGLThread([&, i] {
                        order.push_back(i);
                        onGLThread.push_back(std::this_thread::get_id() == glThread);
                        app_.stage->Add(Format("posted %d", i));
                    }));
                }
            });
            // Joining inside the update makes sure that all three functions are queued before tick
            // 2 begins.
            worker.join();
        };
    };
    ASSERT_EQ(Run(2), 0);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(onGLThread, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(app_.log, (std::vector<std::string>{"1 update 0.0167", "2 posted 0", "2 posted 1", "2 posted 2",
                                                  "2 update 0.0167"}));
    EXPECT_FALSE(RunOnGLThread([] {})) << "no engine runs any more";
}

TEST_F(EngineTest, FixedStepAndZeroDeltaAfterALongStep) {
    app_.setUp = [&](RecordingStage& stage) {
        stage.onUpdate = [&] {
            // The request made in tick 2 takes effect on the next update alone: tick 3 gets 0 and
            // tick 4 the usual step.
            if (Engine::Current()->Tick() == 2) Engine::Current()->SetNextDeltaTimeZero();
        };
    };
    ASSERT_EQ(Run(4), 0);
    EXPECT_EQ(app_.log, (std::vector<std::string>{"1 update 0.0167", "2 update 0.0167", "3 update 0.0000",
                                                  "4 update 0.0167"}));
}

TEST_F(EngineTest, ScreenshotsShowTheFrameUprightAndLetterBoxed) {
    // Every second tick is saved, so frames 2 and 4 exist and frame 1 does not.
    options_.screenshotEvery = 2;
    options_.screenshotDir = (directory_ / "shots").string();
    ASSERT_EQ(Run(4), 0);
    ASSERT_FALSE(std::filesystem::exists(directory_ / "shots" / "frame-000001.png"));
    ASSERT_TRUE(std::filesystem::exists(directory_ / "shots" / "frame-000004.png"));
    PngImage image;
    ASSERT_TRUE(PngImage::Load((directory_ / "shots" / "frame-000002.png").string(), &image));
    ASSERT_EQ(image.width, 400);
    ASSERT_EQ(image.height, 400);
    auto pixel = [&](int x, int y) {
        // Four bytes per pixel with the top row first; alpha is left out of the comparison.
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    // 400 x 225 in the middle: bars of 87 and 88 rows.
    const struct {
        // The red half ends near row 200. Rows 87 and 312 are not sampled, because they depend on
        // which of the two bars gets the extra row.
        int row;
        uint32_t rgb;
    } rows[] = {{0, 0x000000},   {86, 0x000000},  {88, 0xFF0000},  {190, 0xFF0000},
                {210, 0x0000FF}, {311, 0x0000FF}, {313, 0x000000}, {399, 0x000000}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(pixel(200, r.row), r.rgb);
    }
}

TEST_F(EngineTest, StartUpFailuresEndTheRunWithStatusOne) {
    // An unknown word in the script must fail the whole run, not just be passed over.
    WriteScript("1 sideways 0 0\n");
    EXPECT_EQ(Run(1), 1);

    // Without a script the only reason left to fail is the refused launch.
    options_.inputFile.clear();
    struct NoLaunch : AppListener {
        bool OnLaunch() override { return false; }
        void OnEnterBackground() override {}
        void OnEnterForeground() override {}
    } noLaunch;
    Engine engine(options_);
    EXPECT_EQ(engine.Run(noLaunch), 1);
}

TEST(SurfaceTest, ShowAllKeepsTheAspectAndCentres) {
    // For 2000 × 1000 the width is 1000 × 16 / 9, rounded to 1778, with 222 / 2 = 111 on the left.
    // For 1 × 1 the height of 0.56 rounds up to 1, and a window without width gives an empty
    // rectangle.
    const struct {
        int width, height;
        PixelRect expected;
    } cases[] = {
        {1920, 1080, {0, 0, 1920, 1080}},
        {400, 400, {0, 87, 400, 225}},
        {2000, 1000, {111, 0, 1778, 1000}},
        {1, 1, {0, 0, 1, 1}},
        {0, 100, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const PixelRect rect = Surface::FitViewport(c.width, c.height, 1920, 1080, FitPolicy::ShowAll);
        EXPECT_EQ(rect.x, c.expected.x);
        EXPECT_EQ(rect.y, c.expected.y);
        EXPECT_EQ(rect.width, c.expected.width);
        EXPECT_EQ(rect.height, c.expected.height);
    }
    const PixelRect stretched = Surface::FitViewport(400, 400, 1920, 1080, FitPolicy::ExactFit);
    // ExactFit gives up the aspect, so the height is the full 400 and not 225.
    EXPECT_EQ(stretched.height, 400);
}

}  // namespace
}  // namespace host
