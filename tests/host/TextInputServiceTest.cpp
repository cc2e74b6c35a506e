// The desktop text-input dialog over a stage: typing through SDL's text input with the input
// method's composition, the editing and answering keys, clicks on its buttons, one dialog at a
// time, dismissing; and in a headless run, the answers of the input script, a cancel at once
// when none is scripted, and the overlay in the screenshot.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/AppListener.h"
#include "host/Engine.h"
#include "host/Log.h"
#include "host/PngImage.h"
#include "host/Stage.h"
#include "host/Surface.h"
#include "host/TextInputService.h"
#include "support/GLTest.h"
#include "support/TempDir.h"

namespace host {
namespace {

// Records what a dialog answers. A null text, which is a cancel, is kept as nullopt, so it can be
// told from an empty text.
struct Heard {
    std::vector<std::optional<std::string>> answers;
    // The callback holds this, so the Heard must stay where it is for as long as a dialog may
    // still answer.
    TextInputDialog::Answer Callback() {
        return [this](const char* text) {
            answers.push_back(text ? std::optional<std::string>(text) : std::nullopt);
        };
    }
};

// The limit of four code points is what the cutting cases below count against; text is what the
// field starts with.
TextInputRequest NameRequest(const char* text) {
    TextInputRequest request;
    request.title = "名前変更";
    request.message = "名を入力してください（最大４文字）";
    request.placeholder = "ひより";
    request.text = text;
    request.maxLength = 4;
    return request;
}

// SDL keeps typed text and composition in different members of the event union, so the type
// decides which buffer is filled. The event starts zeroed and the copy leaves the last byte alone,
// so the text ends with a null even when it is cut.
SDL_Event TextEvent(Uint32 type, const char* text) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_TEXTINPUT) {
        std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    } else {
        std::strncpy(event.edit.text, text, sizeof(event.edit.text) - 1);
    }
    return event;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode code, Uint16 mods = 0, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = code;
    event.key.keysym.mod = mods;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

// A windowed engine that never runs: no view, so no SDL text input is started, and the test
// hands the service its events itself.
class TextInputServiceTest : public rinto::test::GLTest {
protected:
    void SetUp() override {
        // The context has to be there first, since the dialog's widgets make textures.
        GLTest::SetUp();
        options_.headless = false;
        engine_ = std::make_unique<Engine>(options_);
        auto stage = std::make_unique<Stage>(1920, 1080);
        // The engine takes the stage over; this pointer only borrows it and is good until another
        // stage is run.
        stage_ = stage.get();
        engine_->RunStage(std::move(stage));
    }
    TextInputService& Service() { return engine_->TextInputs(); }
    // True means the service took the event, false that it is left for the stage.
    bool Send(const SDL_Event& event) { return Service().HandleEvent(event); }
    // Expects the press to be taken even when it changes nothing, as Enter does while the input
    // method composes.
    void Key(SDL_Keycode code, Uint16 mods = 0, bool repeat = false) {
        EXPECT_TRUE(Send(KeyEvent(SDL_KEYDOWN, code, mods, repeat)));
        EXPECT_FALSE(Send(KeyEvent(SDL_KEYUP, code, mods))) << "releases still reach the stage";
    }
    // Presses and releases at the middle of the button, in stage coordinates. It goes through the
    // stage's own touch dispatch and not through HandleEvent, so the dialog must be in the stage's
    // tree to get it.
    void Click(const RectF& button) {
        Touch touch;
        touch.x = button.x + button.width / 2;
        touch.y = button.y + button.height / 2;
        stage_->DispatchTouch(TouchPhase::Began, touch);
        stage_->DispatchTouch(TouchPhase::Ended, touch);
    }

    RunOptions options_;
    std::unique_ptr<Engine> engine_;
    Stage* stage_ = nullptr;
    Heard heard_;
};

TEST_F(TextInputServiceTest, TypingComposingAndTheKeysEditTheFieldUntilEnter) {
    // Show gives a handle that is not 0 when the dialog opens.
    ASSERT_NE(Service().Show(NameRequest("ひより"), heard_.Callback()), 0);
    TextInputDialog* dialog = Service().Current();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Field().Text(), "ひより");
    EXPECT_EQ(stage_->Root().Children().size(), 1u) << "drawn over the stage";

    Key(SDLK_BACKSPACE);
    Key(SDLK_BACKSPACE);
    EXPECT_EQ(dialog->Field().Text(), "ひ") << "one code point a press";
    EXPECT_TRUE(Send(TextEvent(SDL_TEXTEDITING, "みさき")));
    EXPECT_TRUE(dialog->Field().Composing());
    // Both keys are taken, so the game does not see them, but neither answers nor edits.
    Key(SDLK_RETURN);
    Key(SDLK_BACKSPACE);
    EXPECT_TRUE(heard_.answers.empty()) << "Enter and Backspace are the input method's while it composes";
    EXPECT_EQ(dialog->Field().Text(), "ひ");
    // ひ leaves room for three, so さん loses its last code point.
    EXPECT_TRUE(Send(TextEvent(SDL_TEXTINPUT, "美咲さん")));
    EXPECT_FALSE(dialog->Field().Composing());
    EXPECT_EQ(dialog->Field().Text(), "ひ美咲さ") << "cut at four code points";
    // Home and Delete remove ひ, leaving 美咲さ. End and Left put the caret before さ, where ん then
    // goes in.
    Key(SDLK_HOME);
    Key(SDLK_DELETE);
    Key(SDLK_END);
    Key(SDLK_LEFT);
    EXPECT_TRUE(Send(TextEvent(SDL_TEXTINPUT, "ん")));
    EXPECT_EQ(dialog->Field().Text(), "美咲んさ");
    Key(SDLK_RETURN, 0, true);
    EXPECT_TRUE(heard_.answers.empty()) << "the repeat of an Enter held from before answers nothing";
    Key(SDLK_RETURN);
    ASSERT_EQ(heard_.answers.size(), 1u);
    EXPECT_EQ(heard_.answers[0], std::optional<std::string>("美咲んさ"));
    EXPECT_EQ(Service().Current(), nullptr);
    // The answer clears Current at once, so the very next Enter is already refused.
    EXPECT_FALSE(Send(KeyEvent(SDL_KEYDOWN, SDLK_RETURN))) << "with no dialog the keys are the game's";
    // The dialog's widgets are looked for only after Frame, which takes them out of the stage.
    Service().Frame();
    EXPECT_TRUE(stage_->Root().Children().empty()) << "removed the frame after";
}

TEST_F(TextInputServiceTest, EscapeAndTheButtonsAnswerAndTheRestOfTheScreenTakesNoTouch) {
    struct Case {
        const char* name;
        // 0 Escape, 1 the キャンセル button, 2 the OK button, 3 OK while composing.
        int how;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"Escape cancels", 0, std::nullopt},
        {"キャンセル cancels", 1, std::nullopt},
        {"OK gives the text", 2, std::string("ひより")},
        {"OK takes what is being composed", 3, std::string("ひよりみ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder for each case, so the count of one answer holds per dialog.
        Heard heard;
        ASSERT_NE(Service().Show(NameRequest("ひより"), heard.Callback()), 0);
        TextInputDialog* dialog = Service().Current();
        Click(RectF{10, 10, 20, 20});
        EXPECT_TRUE(heard.answers.empty()) << "outside the panel: taken, nothing happens";
        // ひより leaves one free place, so OK takes only み of みさき.
        if (c.how == 3) Send(TextEvent(SDL_TEXTEDITING, "みさき"));
        if (c.how == 0) Key(SDLK_ESCAPE);
        if (c.how == 1) Click(dialog->CancelStageBounds());
        // Covers both OK cases; they differ only in the composition sent above.
        if (c.how >= 2) Click(dialog->OkStageBounds());
        ASSERT_EQ(heard.answers.size(), 1u);
        EXPECT_EQ(heard.answers[0], c.answer);
        // Lets the answered dialog leave the stage before the next case opens one.
        Service().Frame();
    }
}

TEST_F(TextInputServiceTest, OneDialogAtATimeAndADismissedOneNeverAnswers) {
    const int handle = Service().Show(NameRequest(""), heard_.Callback());
    ASSERT_NE(handle, 0);
    Heard second;
    // 0 is the refusal; the open dialog stays as it is.
    EXPECT_EQ(Service().Show(NameRequest(""), second.Callback()), 0) << "one is open";
    Service().Dismiss(handle + 1);
    EXPECT_NE(Service().Current(), nullptr) << "another handle is ignored";
    // Dismissing closes without calling back, which the empty answers check after the next Frame.
    Service().Dismiss(handle);
    EXPECT_EQ(Service().Current(), nullptr);
    Service().Frame();
    EXPECT_TRUE(stage_->Root().Children().empty());
    EXPECT_TRUE(heard_.answers.empty());
    EXPECT_NE(Service().Show(NameRequest(""), second.Callback()), 0) << "free again";
    // Replaces the stage while a dialog is open, with neither Dismiss nor Frame in between. From
    // here stage_ points at the replaced stage and must not be used.
    engine_->RunStage(std::make_unique<Stage>(1920, 1080));
    EXPECT_EQ(Service().Current(), nullptr) << "the dialog went with its stage";
}

// A headless run of the real engine: the dialog opens in the update of frame 2.
class DialogApp : public AppListener {
public:
    // Opens the dialog from its update and notes when the answer is first seen, so the tests can
    // compare frame numbers.
    class DialogStage : public Stage {
    public:
        explicit DialogStage(DialogApp* app) : Stage(1920, 1080), app_(app) {}
        // Show comes before the look at the answers, so an answer given inside Show is stamped
        // with the same tick, 2.
        void Update(double) override {
            if (Engine::Current()->Tick() == 2) {
                app_->handle = Engine::Current()->TextInputs().Show(app_->request, app_->heard.Callback());
            }
            // 0 stands for not answered yet, so only the first tick at which an answer is seen is
            // kept.
            if (!app_->heard.answers.empty() && app_->answeredAt == 0)
                app_->answeredAt = Engine::Current()->Tick();
        }
        // Plain full blue, so a screenshot shows how much the overlay darkens it.
        void Draw() override {
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }

    private:
        DialogApp* app_;
    };

    bool OnLaunch() override {
        Engine* engine = Engine::Current();
        // The view has to exist before its design resolution can be set; without one the launch
        // fails.
        if (!engine->CreateView("dialog test")) return false;
        engine->View()->SetDesignResolution(1920, 1080, FitPolicy::ShowAll);
        auto stage = std::make_unique<DialogStage>(this);
        // Asks for Update calls, without which the dialog would not open.
        stage->ScheduleUpdate();
        engine->RunStage(std::move(stage));
        return true;
    }
    void OnEnterBackground() override {}
    void OnEnterForeground() override {}

    TextInputRequest request = NameRequest("");
    Heard heard;
    int handle = 0;
    long answeredAt = 0;
};

// Runs a whole engine for a few frames with an input script from a temporary directory, and
// gathers the log in a string.
class HeadlessDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The options are set by hand and not parsed, so the fixed step and the silence that
        // --headless brings there are set here.
        options_.headless = true;
        options_.fixedStep = true;
        options_.audio = false;
        options_.windowWidth = 960;
        options_.windowHeight = 540;
        SetLogSink([](const char* line, void* user) { static_cast<std::string*>(user)->append(line); },
                   &log_);
    }
    // The sink holds a pointer to log_, which goes with the fixture, so it is taken off first.
    void TearDown() override { SetLogSink(nullptr, nullptr); }
    // Returns the engine's exit code, 0 for a good run. A null script leaves inputFile as it was,
    // which is empty in a fresh fixture.
    int Run(DialogApp& app, const char* script, long frames) {
        if (script) {
            const std::string path = (dir_.path() / "input.txt").string();
            FILE* file = std::fopen(path.c_str(), "w");
            std::fputs(script, file);
            // Closing flushes the script to disk before the engine reads it.
            std::fclose(file);
            options_.inputFile = path;
        }
        options_.frames = frames;
        // The engine lives only for this call, so it is gone before the caller's app, to which its
        // stage points back.
        Engine engine(options_);
        return engine.Run(app);
    }

    rinto::test::TempDir dir_{"rinto-text-dialog"};
    RunOptions options_;
    std::string log_;
};

TEST_F(HeadlessDialogTest, TheScriptAnswersInTheFrameItNamesCutToTheLimit) {
    struct Case {
        const char* name;
        const char* script;
        std::optional<std::string> answer;
        long frame;
    };
    // A script line is a frame number, a command and its text. The answer is seen in the update of
    // the named frame itself. In the last case the dialog opens in frame 2, after the scripted
    // frame 1, so the answer comes in frame 3.
    const Case cases[] = {
        {"a text", "5 text 美咲\n", std::string("美咲"), 5},
        {"cut at the limit", "4 text 五文字の名前\n", std::string("五文字の"), 4},
        {"cancelled", "6 text-cancel\n", std::nullopt, 6},
        {"an answer scripted before the dialog waits for its first frame", "1 text 茜\n", std::string("茜"),
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogApp app;
        // Eight frames go past the latest answer, in frame 6.
        ASSERT_EQ(Run(app, c.script, 8), 0);
        ASSERT_NE(app.handle, 0);
        ASSERT_EQ(app.heard.answers.size(), 1u);
        EXPECT_EQ(app.heard.answers[0], c.answer);
        EXPECT_EQ(app.answeredAt, c.frame);
    }
}

TEST_F(HeadlessDialogTest, WithNoAnswerScriptedItIsCancelledAtOnceWithALogLine) {
    DialogApp app;
    ASSERT_EQ(Run(app, nullptr, 4), 0);
    ASSERT_EQ(app.heard.answers.size(), 1u);
    EXPECT_EQ(app.heard.answers[0], std::nullopt);
    // The callback ran inside Show, so the check later in the same update already saw the answer.
    EXPECT_EQ(app.answeredAt, 2) << "before Show returned";
    EXPECT_NE(log_.find("text input : no answer scripted; the dialog \"名前変更\" is cancelled"),
              std::string::npos)
        << log_;
}

TEST_F(HeadlessDialogTest, TheOverlayDimsTheFrameAndShowsItsPanel) {
    options_.screenshotDir = (dir_.path() / "shots").string();
    options_.screenshotEvery = 3;
    DialogApp app;
    // The cancel for frame 9 is never reached in a run of three frames. It is there so that the
    // dialog counts as scripted and stays open; with no script it would be cancelled in frame 2
    // and be missing from the picture.
    ASSERT_EQ(Run(app, "9 text-cancel\n", 3), 0);
    PngImage shot;
    ASSERT_TRUE(PngImage::Load((dir_.path() / "shots" / "frame-000003.png").string(), &shot));
    // Four bytes a pixel, rows one after another; alpha is left out of the comparison.
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> corner = pixel(4, 4);
    // Undimmed blue would be 255, and a cover with no blue showing would be near 0.
    EXPECT_LT(corner[2], 140) << "the blue frame, dimmed";
    EXPECT_GT(corner[2], 60);
    // The middle of the 960 pixels across and a quarter of the way down. The 1920x1080 design is
    // drawn at half size, so this is design point 960, 280 from the top.
    const std::vector<int> panel = pixel(480, 140);
    EXPECT_GT(panel[0], 230) << "the light panel over the middle";
    EXPECT_GT(panel[1], 230);
}

}  // namespace
}  // namespace host
