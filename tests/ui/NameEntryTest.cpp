// The name entry over a plain atlas: the dialog of a name answered through the text-input task's
// token, which answers keep the old name (with the error sound), the keep button writing only a
// change before it calls back, the defaults and back buttons, taps between the buttons, the keys,
// and a missing atlas.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "SystemSoundProbe.h"
#include "platform/TextInput.h"
#include "platform/TextInputDialogs.h"
#include "save/SaveFile.h"
#include "sound/SystemSound.h"
#include "ui/NameEntry.h"

namespace rinto::test {
namespace {

// Runs a NameEntry against a fake platform dialog and checks the names on screen, the names in
// g_saveData and the save file separately. A tap on a name makes the entry create a text-input
// task, which calls FakeDialogs::Show with a token; the test then answers that token through
// TextInput::Notify and runs frames so the entry can take the answer. Each closing is seen through
// results_, which must read 0 and then 1. Open has to come before any tap, and the pointer entry_
// is valid only while task_ holds the entry.
const std::vector<const char*> kSprites = {"bg",         "decide", "decide_flash", "init",
                                           "init_flash", "back",   "back_flash",   "name_flash"};

// Records what the name entry asks and lets the test answer as the platform would.
class FakeDialogs : public TextInputDialogs {
public:
    // The handle is the number of dialogs shown so far, so the first one gets 1, the value the
    // dismissal test expects back.
    int Show(Token token, const TextInputParam& param) override {
        tokens.push_back(token);
        params.push_back(param);
        return static_cast<int>(tokens.size());
    }
    void Dismiss(int handle) override { dismissed.push_back(handle); }

    // Show appends to tokens and params together, so the last entry of each belongs to the same,
    // latest dialog.
    std::vector<Token> tokens;
    std::vector<TextInputParam> params;
    std::vector<int> dismissed;
};

Point Centre(int button) {
    const Rect& rect = NameEntry::_btnInfos[button].rect;
    return Point(rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2);
}

// Holds one name entry at a time, together with everything it reports: the dialogs it asks for and
// the values it calls back with.
class NameEntryTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // Known names that a test can tell apart from each other and from the answers it gives, so
        // an unwanted change shows up.
        g_saveData->names[0] = "あい";
        g_saveData->names[1] = "うえ";
    }
    // Builds the entry with two callbacks: one collects its results, the other makes its
    // text-input task on the fake dialogs. With an atlas it waits until the opening has reached 1,
    // so taps that follow meet an open screen. Without one it returns at once and leaves the
    // waiting to the test.
    void Open(bool atlas = true) {
        if (atlas) MountAtlas("/name.txa", kSprites);
        auto entry = std::make_unique<NameEntry>(
            [this](int result) { results_.push_back(result); },
            [this](const TextInputParam& param) { return CreateTextInput(param, &dialogs_); });
        // The raw pointer is taken before the move, as the unique_ptr is empty afterwards.
        entry_ = entry.get();
        task_ = std::move(entry);
        if (atlas) {
            ASSERT_TRUE(RunUntil([&] { return entry_->GetOpening() >= 1; }));
        }
    }
    // Taps name `index` and answers its dialog with `text` (null: cancelled).
    void Answer(int index, const char* text) {
        Tap(Centre(NameEntry::BUTTON_FAMILY_NAME + index));
        // A dialog takes some frames to appear after the tap. Waiting for more tokens than asked_
        // keeps an earlier dialog, whose token is still in the list, from being mistaken for the
        // new one.
        ASSERT_TRUE(RunUntil([&] { return dialogs_.tokens.size() > asked_; }, 10));
        asked_ = dialogs_.tokens.size();
        EXPECT_TRUE(TextInput::Notify(dialogs_.tokens.back(), text));
        Frame();
        Frame();
    }
    // True when a save file loads from the document directory; this is how the tests tell a
    // written file from a change held only in memory.
    bool Saved() {
        SaveData saved;
        return SaveFile::Load(host::AppServices::DocumentDir().value_or(""), saved) == SaveFile::RESULT_OK;
    }

    FakeDialogs dialogs_;
    NameEntry* entry_ = nullptr;
    std::vector<int> results_;
    // How many dialogs Answer has already dealt with. It must go back to 0 whenever dialogs_ is
    // replaced, or Answer would wait for a count the new list has not reached.
    size_t asked_ = 0;
};

TEST_F(NameEntryTest, TheDialogAsksForOneNameAndOnlyAGoodAnswerReplacesIt) {
    struct Case {
        const char* name;
        const char* answer;
        bool taken;
    };
    // taken means that no error sound is due, so a cancelled dialog counts as taken although the
    // name stays. The cases share one open entry and build on each other: the four characters
    // accepted in the third case are the name that every later refusal must keep. Four and five
    // characters test both sides of the length limit.
    const Case cases[] = {
        {"cancelled", nullptr, true},
        {"a name of the font's characters", "本文", true},
        {"four characters", "あいうえ", true},
        {"empty", "", false},
        {"five characters", "あいうえお", false},
        {"a character the font lacks", "本猫", false},
        {"only spaces", "　 ", false},
        {"a line break", "あ\nい", false},
        {"broken UTF-8", "\xE3\x81", false},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemSoundProbe error(SYSSE_ERROR);
        // Read afresh for each case and copied, since the previous case may have changed the name
        // and the answer may change it again.
        const std::string before = entry_->GetName(1);
        Answer(1, c.answer);
        const TextInputParam& asked = dialogs_.params.back();
        EXPECT_EQ(asked.text, before) << "the dialog starts from the name shown";
        EXPECT_EQ(asked.maxLength, NameEntry::kMaxNameLength);
        EXPECT_EQ(asked.placeholder, SaveData::defaultName[1]);
        const std::string expected = c.answer && c.taken ? c.answer : before;
        EXPECT_EQ(entry_->GetName(1), expected);
        EXPECT_EQ(error.Plays(), c.taken ? 0u : 1u);
        EXPECT_EQ(entry_->GetName(0), "あい") << "the other name is untouched";
        EXPECT_FALSE(TextInput::Notify(dialogs_.tokens.back(), "あ")) << "answered once; the task is gone";
    }
    EXPECT_EQ(g_saveData->names[1], "うえ") << "nothing is kept before the keep button";
}

TEST_F(NameEntryTest, KeepWritesOnlyAChangeThenCallsBackClosingAndGone) {
    struct Case {
        const char* name;
        const char* family;
        bool written;
    };
    const Case cases[] = {
        {"no change: closes without writing", nullptr, false},
        {"a new family name: written first", "本", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the directory takes away any save file, so Saved() can only report a file
        // written during this case.
        std::filesystem::remove_all(dir_ / "data");
        ASSERT_TRUE(host::AppServices::Configure((dir_ / "data").string(), false));
        results_.clear();
        asked_ = 0;
        dialogs_ = FakeDialogs();
        Open();
        if (c.family) Answer(0, c.family);
        Tap(Centre(NameEntry::BUTTON_DECIDE));
        ASSERT_TRUE(RunUntil([&] { return task_->IsKilled(); }));
        // 0 comes when the entry starts closing and 1 when it is gone, each exactly once.
        EXPECT_EQ(results_, (std::vector<int>{0, 1}));
        EXPECT_EQ(Saved(), c.written);
        if (c.written) {
            SaveData saved;
            ASSERT_EQ(SaveFile::Load(host::AppServices::DocumentDir().value_or(""), saved),
                      SaveFile::RESULT_OK);
            EXPECT_EQ(saved.names[0], c.family);
            EXPECT_EQ(saved.names[1], "うえ");
        }
        EXPECT_EQ(g_saveData->names[0], c.family ? c.family : "あい");
        // Destroys the entry before the next case replaces the dialogs it refers to.
        task_.reset();
    }
}

TEST_F(NameEntryTest, DefaultsThenBackLeavesTheStoredNames) {
    Open();
    Tap(Centre(NameEntry::BUTTON_INIT));
    Frame();
    // The defaults appear on the entry at once, but the checks after the back button show that
    // they never reached g_saveData or the disk.
    EXPECT_EQ(entry_->GetName(0), SaveData::defaultName[0]);
    EXPECT_EQ(entry_->GetName(1), SaveData::defaultName[1]);
    Tap(Centre(NameEntry::BUTTON_BACK));
    ASSERT_TRUE(RunUntil([&] { return task_->IsKilled(); }));
    EXPECT_EQ(results_, (std::vector<int>{0, 1}));
    EXPECT_EQ(g_saveData->names[0], "あい");
    EXPECT_EQ(g_saveData->names[1], "うえ");
    EXPECT_FALSE(Saved());
}

TEST_F(NameEntryTest, ATapBetweenTheButtonsChoosesNothing) {
    EXPECT_EQ(NameEntry::GetTouchButton(100, 100), -1);
    EXPECT_EQ(NameEntry::GetTouchButton(440, 788), -1) << "between keep and defaults";
    EXPECT_EQ(NameEntry::GetTouchButton(static_cast<int>(Centre(NameEntry::BUTTON_GIVEN_NAME).x),
                                        static_cast<int>(Centre(NameEntry::BUTTON_GIVEN_NAME).y)),
              NameEntry::BUTTON_GIVEN_NAME);
    SystemSoundProbe decide(SYSSE_DECIDE);
    Open();
    for (const Point& p : {Point(100, 100), Point(440, 788), Point(1500, 500)}) Tap(p);
    // Ten frames are as long as Answer allows a dialog to appear, so a tap that had wrongly chosen
    // a name would show up here.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(decide.Plays(), 0u);
    EXPECT_TRUE(dialogs_.tokens.empty());
    EXPECT_TRUE(results_.empty());
    EXPECT_FALSE(task_->IsKilled());
}

TEST_F(NameEntryTest, TheKeysWalkTheButtonsAndEscapeLeaves) {
    Open();
    Press(host::Key::Down);
    EXPECT_EQ(entry_->GetCursor(), NameEntry::BUTTON_FAMILY_NAME) << "the first key shows the cursor";
    Press(host::Key::Down);
    EXPECT_EQ(entry_->GetCursor(), NameEntry::BUTTON_GIVEN_NAME);
    Press(host::Key::Enter);
    ASSERT_TRUE(RunUntil([&] { return !dialogs_.tokens.empty(); }, 10));
    // find returns 0 only when the message starts with this text, which ties the dialog to the
    // given name the cursor stood on.
    EXPECT_EQ(dialogs_.params.back().message.find("名を"), 0u);
    Press(host::Key::Escape);
    EXPECT_TRUE(results_.empty()) << "the open dialog takes the input";
    // The null answer cancels the dialog, and the two frames after it let the entry take input
    // again, so the second Escape closes the screen.
    ASSERT_TRUE(TextInput::Notify(dialogs_.tokens.back(), nullptr));
    Frame();
    Frame();
    Press(host::Key::Escape);
    ASSERT_TRUE(RunUntil([&] { return task_->IsKilled(); }));
    EXPECT_EQ(results_, (std::vector<int>{0, 1}));
}

TEST_F(NameEntryTest, ClosedWhileADialogIsOpenTheDialogIsDismissedAndItsAnswerDropped) {
    Open();
    Tap(Centre(NameEntry::BUTTON_FAMILY_NAME));
    ASSERT_TRUE(RunUntil([&] { return !dialogs_.tokens.empty(); }, 10));
    // Destroying the entry must withdraw the dialog by its handle and retire its token; otherwise
    // a late answer from the platform would reach an object that no longer exists.
    task_.reset();
    EXPECT_EQ(dialogs_.dismissed, (std::vector<int>{1}));
    EXPECT_FALSE(TextInput::Notify(dialogs_.tokens.back(), "本"));
}

TEST_F(NameEntryTest, WithoutItsAtlasItPlaysTheErrorSoundAndIsGone) {
    SystemSoundProbe error(SYSSE_ERROR);
    Open(false);
    // Even when it cannot open, the entry reports 0 and then 1, so its caller gets the same ending
    // as after a normal close.
    ASSERT_TRUE(RunUntil([&] { return task_->IsKilled(); }));
    EXPECT_EQ(error.Plays(), 1u);
    EXPECT_EQ(results_, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace rinto::test
