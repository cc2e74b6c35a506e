// The text-input task against a dialog of the test's own: the answer handed over once through
// the token registry, the task gone the frame after, a dialog dismissed when the task goes
// first, late and doubled answers dropped (also from other threads), and a platform with no
// dialog answering "cancelled" at once.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/TaskPool.h"
#include "platform/TextInput.h"

namespace rinto::test {
namespace {

// Records what the task asks of the platform. Handles begin at 101 because the counter is raised
// before use, and 0 tells the task that no dialog was shown. It must outlive the tasks that use
// it, since a task dismisses its open dialog when it is destroyed.
class FakeDialogs : public TextInputDialogs {
public:
    int Show(Token token, const TextInputParam& param) override {
        // Recorded before the canShow check, so a refused request leaves its token and texts
        // behind as well.
        tokens.push_back(token);
        shown.push_back(param);
        if (!canShow) return 0;
        return ++nextHandle;
    }
    void Dismiss(int handle) override { dismissed.push_back(handle); }

    bool canShow = true;
    int nextHandle = 100;
    std::vector<Token> tokens;
    std::vector<TextInputParam> shown;
    std::vector<int> dismissed;
};

// What the owner heard: every call, null kept apart from an empty text.
struct Heard {
    std::vector<std::optional<std::string>> answers;
    // The returned function keeps a pointer to this object. The tests therefore declare Heard
    // before the pool or task: locals are destroyed in reverse order, so the task goes first.
    std::function<void(const char*)> Callback() {
        return [this](const char* text) {
            // A std::string must not be built from null, so null is sorted out first and becomes
            // nullopt.
            answers.push_back(text ? std::optional<std::string>(text) : std::nullopt);
        };
    }
};

TextInputParam Param(Heard& heard) {
    TextInputParam param;
    param.callback = heard.Callback();
    param.title = "名前変更";
    param.message = "姓を入力してください（最大４文字）";
    param.placeholder = "春日";
    param.text = "春日";
    param.maxLength = 4;
    return param;
}

// One frame of a pool.
void Frame(TaskPool& pool) {
    // The order explains the task counts in the tests: Prepare removes tasks killed earlier, and
    // Update hands over the answer. A task that finishes in one frame's Update is still counted
    // until the Prepare of the next.
    pool.Prepare();
    pool.UI(true);
    pool.Update(1);
}

TEST(TextInputTest, TheAnswerReachesTheOwnerOnceAndTheTaskIsGoneTheFrameAfter) {
    struct Case {
        const char* name;
        const char* answer;
        std::optional<std::string> heard;
    };
    const Case cases[] = {
        {"a text", "美咲", std::string("美咲")},
        {"an empty text is not a cancel", "", std::string()},
        {"cancelled", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDialogs dialogs;
        Heard heard;
        TaskPool pool;
        // The dialog is shown while the task is being created, before any frame has run, so its
        // token can be read right away.
        pool.AddTask(CreateTextInput(Param(heard), &dialogs));
        ASSERT_EQ(dialogs.tokens.size(), 1u);
        Frame(pool);
        Frame(pool);
        EXPECT_TRUE(heard.answers.empty()) << "no answer yet";
        EXPECT_EQ(pool.TaskCount(), 1u);
        const TextInput::Token token = dialogs.tokens[0];
        EXPECT_TRUE(TextInput::Notify(token, c.answer));
        // Refused although no frame has run since the first answer. The comparison after the next
        // frame also shows that the first text was not overwritten.
        EXPECT_FALSE(TextInput::Notify(token, "二度目")) << "a second answer is dropped";
        EXPECT_TRUE(heard.answers.empty()) << "handed over on the GL thread's update, not in Notify";
        Frame(pool);
        ASSERT_EQ(heard.answers.size(), 1u);
        EXPECT_EQ(heard.answers[0], c.heard);
        EXPECT_EQ(pool.TaskCount(), 1u) << "killed, still in the pool for the rest of the frame";
        pool.Prepare();
        EXPECT_EQ(pool.TaskCount(), 0u);
        EXPECT_EQ(heard.answers.size(), 1u);
        EXPECT_EQ(dialogs.dismissed, std::vector<int>{101}) << "dismissing an answered dialog is harmless";
        EXPECT_FALSE(TextInput::Notify(token, "遅い")) << "the token went with the task";
    }
}

TEST(TextInputTest, TheDialogGetsTheTextsAndTheTaskTakesTheInputWhileOpen) {
    FakeDialogs dialogs;
    Heard heard;
    TextInputParam param = Param(heard);
    param.title.clear();
    param.text.clear();
    // Built directly instead of in a pool, so that UI and GetDialog can be called on it.
    TextInput input(param, &dialogs);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const TextInputParam& shown = dialogs.shown[0];
    EXPECT_EQ(shown.title, "") << "an empty title stays empty: the dialog shows none";
    EXPECT_EQ(shown.message, param.message);
    EXPECT_EQ(shown.text, "");
    EXPECT_EQ(shown.placeholder, "春日");
    EXPECT_EQ(shown.maxLength, 4);
    EXPECT_EQ(input.GetDialog(), 101);
    // False for either argument: the open task keeps the input from whatever comes after it.
    EXPECT_FALSE(input.UI(true));
    EXPECT_FALSE(input.UI(false));
    EXPECT_NE(dialogs.tokens[0], 0) << "zero stays free for none";
}

TEST(TextInputTest, DestroyedWhileOpenTheDialogIsDismissedAndItsLateAnswerDropped) {
    FakeDialogs dialogs;
    Heard heard;
    TextInput::Token token = 0;
    {
        // The inner scope destroys the pool, and the open task with it, while dialogs, heard and
        // token live on to be inspected.
        TaskPool pool;
        pool.AddTask(CreateTextInput(Param(heard), &dialogs));
        token = dialogs.tokens[0];
        Frame(pool);
    }
    EXPECT_EQ(dialogs.dismissed, std::vector<int>{101});
    EXPECT_FALSE(TextInput::Notify(token, "遅い"));
    EXPECT_FALSE(TextInput::Notify(token, nullptr));
    EXPECT_TRUE(heard.answers.empty());
    EXPECT_FALSE(TextInput::Notify(0, "誰か")) << "a token never given";
}

TEST(TextInputTest, APlatformWithoutTheDialogAnswersCancelledAtOnce) {
    FakeDialogs dialogs;
    dialogs.canShow = false;
    Heard heard;
    TaskPool pool;
    pool.AddTask(CreateTextInput(Param(heard), &dialogs));
    // Show returned 0, so no answer will come from outside. The task reports null itself in its
    // first frame, through the same callback as a cancel by the player.
    Frame(pool);
    ASSERT_EQ(heard.answers.size(), 1u);
    EXPECT_EQ(heard.answers[0], std::nullopt);
    pool.Prepare();
    EXPECT_EQ(pool.TaskCount(), 0u);
    EXPECT_TRUE(dialogs.dismissed.empty()) << "nothing was shown";

    Heard none;
    pool.AddTask(CreateTextInput(Param(none), nullptr));
    Frame(pool);
    ASSERT_EQ(none.answers.size(), 1u);
    EXPECT_EQ(none.answers[0], std::nullopt) << "no dialogs at all: the same";
}

// A dialog that answers inside Show, as one that cannot wait for the player does.
class AnsweringDialogs : public FakeDialogs {
public:
    // The answer arrives before the handle is returned. The token must therefore be registered
    // before Show is called, and the registry lock must be free during the call; otherwise Notify
    // would find no token or wait for ever.
    int Show(Token token, const TextInputParam& param) override {
        const int handle = FakeDialogs::Show(token, param);
        TextInput::Notify(token, "即答");
        return handle;
    }
};

TEST(TextInputTest, TheCallbackRunsOutsideTheLockSoItMayAskAgain) {
    AnsweringDialogs dialogs;
    TaskPool pool;
    std::vector<std::string> heard;
    TextInputParam second;
    second.callback = [&](const char* text) { heard.push_back(text ? text : "(null)"); };
    TextInputParam first;
    first.callback = [&](const char* text) {
        heard.push_back(text ? text : "(null)");
        // Registers a token under the same lock the hand-over uses.
        pool.AddTask(CreateTextInput(second, &dialogs));
    };
    pool.AddTask(CreateTextInput(first, &dialogs));
    // The first answer is handed over here, and its callback adds the second task in the middle of
    // the pool's update. That task is answered inside its own Show, so the second frame is enough
    // to hear it.
    Frame(pool);
    Frame(pool);
    EXPECT_EQ(heard, (std::vector<std::string>{"即答", "即答"}));
}

// Answers from another thread race the task's own update and its destruction; ThreadSanitizer
// sees every access to the registry, and each task hears at most one answer.
TEST(TextInputTest, AnswersFromAnotherThreadNeverOutliveTheTask) {
    FakeDialogs dialogs;
    for (int round = 0; round < 200; ++round) {
        Heard heard;
        auto pool = std::make_unique<TaskPool>();
        pool->AddTask(CreateTextInput(Param(heard), &dialogs));
        // Copied before the thread starts, so the thread uses only the registry and the counter
        // and never the vectors of the fake.
        const TextInput::Token token = dialogs.tokens.back();
        std::atomic<int> accepted{0};
        std::thread ui([&] {
            for (int i = 0; i < 50; ++i) {
                // Null and a text take turns, beginning with null. Once one is accepted, the
                // remaining tries must return false.
                if (TextInput::Notify(token, i % 2 ? "あ" : nullptr)) ++accepted;
            }
        });
        Frame(*pool);
        // Odd rounds destroy the task while the thread may still be answering; even rounds keep
        // it.
        if (round % 2) pool.reset();
        // The counter is final only after the join, so the checks have to follow it.
        ui.join();
        EXPECT_LE(accepted.load(), 1);
        if (pool) {
            // An answer accepted after the first frame's update is still waiting, so another frame
            // hands it over before the counts are compared. In odd rounds an accepted answer may
            // go unheard with its task, so only the upper bound is checked there.
            Frame(*pool);
            EXPECT_EQ(heard.answers.size(), static_cast<size_t>(accepted.load()));
        }
        EXPECT_LE(heard.answers.size(), 1u);
    }
}

}  // namespace
}  // namespace rinto::test
