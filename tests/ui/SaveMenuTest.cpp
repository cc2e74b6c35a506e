// The save and load menu over the demo's archives: where it opens, saving, deleting and loading
// end to end through its questions, a failed write putting the slot back, the thumbnail worker's
// late result for a slot that changed, the slot lines, presses and keys.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DemoSceneFixture.h"
#include "InputSteps.h"
#include "StoryFixture.h"
#include "app/Application.h"
#include "app/PlatformServices.h"
#include "app/TouchFixture.h"
#include "graphics/RenderTexture.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"
#include "script/Script.h"
#include "ui/SaveMenu.h"

namespace rinto::test {
namespace {

namespace fs = std::filesystem;

// Three waiting messages give positions worth saving: a record at position 2 shows the first
// message, one at position 4 the third. The tests below tell records apart by these numbers and
// texts, so a command or message added here shifts what At() returns for them.
constexpr const char* kStory = R"(
picture hills "bg_hills"
picture lost "bg_not_in_any_archive"
MSGINIT style=0
SAVEINFO slot=0 text="第一章"
AUTOSAVE
LAYERLOAD target=10 type=2 params=[hills]
MSGSET text="A？@rB" wait=true
LAYERLOAD target=11 type=2 params=[lost]
MSGSET text="二つ目" wait=true
MSGSET text="三つ目" wait=true
exit
)";

class SaveMenuTest : public DemoSceneFixture {
public:
    // The pad's driver stands in for the host scene, whose end ends the application's services
    // (the file cache among them): it outlives the suite's archives.
    static void SetUpTestSuite() {
        touch_ = new TouchDriver();
        DemoSceneFixture::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        DemoSceneFixture::TearDownTestSuite();
        delete touch_;
        touch_ = nullptr;
    }

protected:
    // The script must be compiled before At(2), which dereferences it. That record is what a menu
    // in save mode writes into the chosen slot.
    void SetUp() override {
        DemoSceneFixture::SetUp();
        g_script = CompileStory(kStory);
        ASSERT_TRUE(g_script);
        g_frameTex = std::make_unique<RenderTexture>(480, 270);
        saving_ = At(2);
    }
    // The menu goes before the base fixture takes down what it was drawn with. A scene factory
    // left by a load is dropped, so that it cannot reach the next test.
    void TearDown() override {
        menu_.reset();
        g_nextScene = nullptr;
        DemoSceneFixture::TearDown();
        g_frameTex.reset();
    }

    GameData At(unsigned position) const { return RecordGame(*g_script, {}, position); }

    // Makes a menu and runs it until it reports open, so that the keys and presses of a test do
    // not fall into its opening.
    void Open(int mode) {
        Make(mode);
        ASSERT_TRUE(RunMenu([this] { return menu_->IsOpen(); }));
    }
    // Only save mode gets data to store; load mode gets null. The menu holds a pointer to saving_,
    // which therefore has to stay in place as long as the menu does. The results are cleared
    // first, so they belong to this menu alone.
    void Make(int mode) {
        results_.clear();
        auto done = [this](int result) { results_.push_back(result); };
        if (mode == SaveMenu::MODE_SAVE) {
            menu_ = std::make_unique<SaveMenu>(mode, done, &saving_);
        } else {
            menu_ = std::make_unique<SaveMenu>(mode, done, nullptr);
        }
    }
    // One frame in the order input, Prepare, UI, Update, Render, with 16 ms on the driver's clock
    // for one frame of animation.
    void MenuFrame() {
        touch_->Frame(16);
        menu_->Prepare();
        menu_->UI(true);
        menu_->Update(1);
        // The target is bound again after Update, so that the list is drawn into it whatever
        // framebuffer was bound before.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_->GetName());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_->GetTexture(), 0);
        depth_->Attach();
        glViewport(0, 0, kWidth, kHeight);
        menu_->Render();
        // Read before ResetState, which could hide what the menu left behind. Once set, the flag
        // stays set, so one bad frame among many is enough to fail the test that checks it.
        stencilLeftOn_ = stencilLeftOn_ || glIsEnabled(GL_STENCIL_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ResetState();
    }
    // Runs frames until the condition holds and tells whether it did. It is tested before each
    // frame, so one that holds already costs none. The limit counts frames, not time: with the
    // sleep of 1 ms during a build, the default 3000 frames give the other threads at least three
    // seconds.
    template <class Done>
    bool RunMenu(Done done, int limit = 3000) {
        for (int i = 0; i < limit && !done(); ++i) {
            MenuFrame();
            // The atlas and the thumbnails' replays come from other threads.
            if (menu_->IsBuilding() || !menu_->IsOpen())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so that a condition met by the very last frame still counts.
        return done();
    }
    // The frames the key needs are run through MenuFrame, so the menu moves on together with the
    // driver.
    void Press(host::Key key) {
        PressKey(*touch_, key, [this] { MenuFrame(); });
    }
    // Yes to the question on screen (it opens on No), and frames until it has gone.
    void AnswerYes() {
        // The question must come up within 5 frames. The 20 frames after that let it open before a
        // key is sent, Left then moves from No to Yes, and the last 40 let it close.
        ASSERT_TRUE(RunMenu([this] { return menu_->GetAction() != SaveMenu::ACTION_NONE; }, 5));
        for (int i = 0; i < 20; ++i) MenuFrame();
        Press(host::Key::Left);
        Press(host::Key::Enter);
        for (int i = 0; i < 40; ++i) MenuFrame();
    }
    // Frames until the write asked for has been reported, confirming any report of a failure.
    bool WaitStored() {
        // An action that is still pending after 30 frames may be waiting behind the alert of a
        // failed write, which Enter confirms. A write that succeeds sooner returns without any
        // key. False means that the action had not ended after 100 rounds.
        for (int round = 0; round < 100; ++round) {
            if (RunMenu([this] { return menu_->GetAction() == SaveMenu::ACTION_NONE; }, 30)) return true;
            Press(host::Key::Enter);
        }
        return false;
    }
    bool WaitThumbnail(int slot) {
        return RunMenu([this, slot] { return menu_->GetThumbnail(slot) != nullptr; });
    }

    static TouchDriver* touch_;
    GameData saving_;
    std::unique_ptr<SaveMenu> menu_;
    std::vector<int> results_;
    bool stencilLeftOn_ = false;
};

TouchDriver* SaveMenuTest::touch_ = nullptr;

TEST_F(SaveMenuTest, TheListOpensAtTheLastSlotUsed) {
    struct Case {
        int lastSlot;
        int focus;
        float scroll;
    };
    // Rows are 209 units apart, and the menu opens 294 units above the last slot's row where the
    // range allows. Slot 10 gives 2090 - 294 = 1796; slot 1 would give 209 - 294 = -85 and is held
    // at 0; slot 99 is held at the maximum.
    const Case cases[] = {{0, 0, 0},
                          {1, 1, 0},
                          {10, 10, 10 * 209 - 294},
                          {99, 99, SaveMenu::kMaxScroll},
                          // From a file written with more slots: the last one there is.
                          {120, 99, SaveMenu::kMaxScroll}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastSlot);
        g_saveData->lastSlot = static_cast<u8>(c.lastSlot);
        // The menu never runs a frame here: the constructor alone has to set focus and scroll.
        SaveMenu menu(SaveMenu::MODE_LOAD, nullptr, nullptr);
        EXPECT_EQ(menu.GetFocus(), c.focus);
        EXPECT_FLOAT_EQ(menu.GetScroll(), c.scroll);
    }
}

TEST_F(SaveMenuTest, SavingAndDeletingGoThroughTheQuestionAndReachTheFile) {
    Open(SaveMenu::MODE_SAVE);
    Press(host::Key::Enter);
    AnswerYes();
    ASSERT_TRUE(WaitStored());
    EXPECT_TRUE(g_saveData->slots[0].used);
    EXPECT_EQ(g_saveData->slots[0].position, saving_.position);
    EXPECT_EQ(g_saveData->slots[0].history, saving_.history);
    SaveData stored;
    // Read back from disk, since the slot in memory would look the same if nothing had been
    // written.
    ASSERT_EQ(SaveFile::Load(GetDocumentDir(), stored), SaveFile::RESULT_OK);
    EXPECT_EQ(stored.slots[0], g_saveData->slots[0]);

    // The slot's lines and thumbnail come from its replay.
    ASSERT_TRUE(WaitThumbnail(0));
    // The number shown is the slot's index plus one, and the title comes from the story's
    // SAVEINFO.
    EXPECT_EQ(menu_->GetLineText(0, 0), "1. 第一章");
    EXPECT_EQ(menu_->GetLineText(0, 1), "A？@rB");
    EXPECT_EQ(menu_->GetLineText(1, 1), "データがありません");

    // The focus is still on slot 0, which now holds data to delete.
    Press(host::Key::Delete);
    AnswerYes();
    ASSERT_TRUE(WaitStored());
    EXPECT_FALSE(g_saveData->slots[0].used);
    ASSERT_EQ(SaveFile::Load(GetDocumentDir(), stored), SaveFile::RESULT_OK);
    EXPECT_FALSE(stored.slots[0].used);
    EXPECT_FALSE(stencilLeftOn_) << "the list's clip must not reach what is drawn after it";
}

TEST_F(SaveMenuTest, AFailedWritePutsTheSlotAndTheLastSlotBack) {
    // The document folder cannot be made: every write fails.
    const fs::path documents = fs::path(GetDocumentDir()).parent_path();
    fs::remove_all(documents);
    // A plain file now stands where the path needs a folder, so no directory can be made below it.
    std::ofstream(documents) << "not a folder";
    ASSERT_TRUE(fs::is_regular_file(documents));
    // Position 3 differs from the position 2 being saved, and last slot 2 differs from slot 4, so
    // a change that was not undone shows in either value.
    const GameData kept = At(3);
    g_saveData->slots[4] = kept;
    g_saveData->slots[4].used = true;
    g_saveData->lastSlot = 2;
    struct Case {
        const char* name;
        host::Key key;
    };
    for (const Case& c :
         {Case{"a save over the slot", host::Key::Enter}, Case{"a delete", host::Key::Delete}}) {
        SCOPED_TRACE(c.name);
        Open(SaveMenu::MODE_SAVE);
        // The menu opens at the last slot used, 2, so the focus has to be moved to the slot under
        // test.
        menu_->ChangeFocus(4);
        Press(c.key);
        AnswerYes();
        ASSERT_TRUE(WaitStored());
        EXPECT_EQ(g_saveData->slots[4], kept);
        EXPECT_EQ(g_saveData->lastSlot, 2);
    }
}

TEST_F(SaveMenuTest, AResultForASlotThatChangedMeanwhileIsDropped) {
    g_saveData->slots[0] = At(2);
    Make(SaveMenu::MODE_LOAD);
    // The build of slot 0 starts in the first frame the list is shown; its result is taken in a
    // later frame at the earliest.
    ASSERT_TRUE(RunMenu([this] { return menu_->GetBuildSlot() == 0 || menu_->GetSlotState(0); }));
    // No state yet means that the slot changes while its build is under way. Without this check
    // the test could pass with no late result to drop.
    ASSERT_EQ(menu_->GetSlotState(0), nullptr);
    g_saveData->slots[0] = At(4);
    menu_->Refresh(0);
    ASSERT_TRUE(RunMenu([this] { return menu_->GetSlotState(0) != nullptr; }));
    // A stale result taken by mistake would show position 2 and the first message.
    EXPECT_EQ(menu_->GetSlotState(0)->position, 4) << "the state is of what the slot holds now";
    EXPECT_EQ(menu_->GetSlotState(0)->message, "三つ目");
    // The second picture of the story is in no archive: the thumbnail is drawn without it.
    EXPECT_TRUE(WaitThumbnail(0));
}

TEST_F(SaveMenuTest, ASlotFarOutOfViewLetsGoOfItsThumbnailButKeepsItsState) {
    g_saveData->slots[0] = At(2);
    Open(SaveMenu::MODE_LOAD);
    ASSERT_TRUE(WaitThumbnail(0));
    // The address is kept to compare later: the same object means that the slot was not replayed
    // again.
    const ThumbMaker::State* state = menu_->GetSlotState(0);
    menu_->ChangeFocus(SaveMenu::kSlots - 1);
    ASSERT_TRUE(RunMenu([this] { return menu_->GetScroll() == SaveMenu::kMaxScroll; }, 10));
    // One more frame at the final scroll position, for the menu to let go of what is now out of
    // view.
    MenuFrame();
    EXPECT_EQ(menu_->GetThumbnail(0), nullptr);
    EXPECT_EQ(menu_->GetSlotState(0), state) << "no second replay";
    menu_->ChangeFocus(0);
    // The thumbnail is made anew, while the state it is made from is still the first one.
    EXPECT_TRUE(WaitThumbnail(0));
    EXPECT_EQ(menu_->GetSlotState(0), state);
    EXPECT_EQ(menu_->GetLineText(0, 0), "1. 第一章");
}

TEST_F(SaveMenuTest, ALoadAsksThenStartsTheStoryAtTheSlot) {
    g_saveData->slots[57] = At(3);
    g_saveData->lastSlot = 57;
    Open(SaveMenu::MODE_LOAD);
    ASSERT_TRUE(RunMenu([this] { return menu_->GetSlotState(57) != nullptr; }));
    Press(host::Key::Enter);
    AnswerYes();
    ASSERT_TRUE(RunMenu([] { return static_cast<bool>(g_nextScene); }, 60));
    EXPECT_TRUE(results_.empty()) << "a load switches the scene instead of reporting";
    // The menu only leaves a factory behind. The test calls it as the application would, and the
    // fixture's scene_ takes ownership of the new scene.
    scene_.reset(static_cast<ADV*>(g_nextScene()));
    g_nextScene = nullptr;
    ASSERT_TRUE(RunUntilPlaying());
    EXPECT_EQ(State().position, 3);
}

TEST_F(SaveMenuTest, PressesAndKeys) {
    g_saveData->slots[1] = At(2);
    Open(SaveMenu::MODE_SAVE);
    struct Case {
        const char* name;
        int mode;
        int y;  // the pressed slot's row
        int action;
    };
    // Slot 0 is empty, slot 1 holds data; the focus is on slot 0.
    const Case presses[] = {
        {"a long press on a slot with data asks to delete it", SaveMenu::MODE_SAVE, 176 + 209 + 100,
         SaveMenu::ACTION_DELETE},
        {"on an empty slot it does nothing", SaveMenu::MODE_SAVE, 176 + 100, SaveMenu::ACTION_NONE},
        {"nor in the load menu", SaveMenu::MODE_LOAD, 176 + 209 + 100, SaveMenu::ACTION_NONE},
        {"the gap between slots is no slot", SaveMenu::MODE_SAVE, 176 + 206, SaveMenu::ACTION_NONE},
    };
    for (const Case& p : presses) {
        SCOPED_TRACE(p.name);
        Open(p.mode);
        ASSERT_EQ(menu_->GetFocus(), 0);
        // The press is accepted even in the gap; it is the long press that then finds no slot.
        ASSERT_TRUE(menu_->OnBegin(nullptr, 900, p.y));
        menu_->OnLongPress(nullptr, 900, p.y);
        EXPECT_EQ(menu_->GetAction(), p.action);
        if (p.action != SaveMenu::ACTION_NONE) {
            // The action goes to the pressed slot, although the focus was on slot 0.
            EXPECT_EQ(menu_->GetActionSlot(), 1);
        }
    }

    Open(SaveMenu::MODE_SAVE);
    EXPECT_FALSE(menu_->OnBegin(nullptr, 100, 400)) << "left of the list";
    Press(host::Key::Down);
    EXPECT_EQ(menu_->GetFocus(), 1);
    // A page is three rows, from 1 to 4. Showing row 4 from the top needs a scroll of 836 - 588 =
    // 248.
    Press(host::Key::PageDown);
    EXPECT_EQ(menu_->GetFocus(), 4);
    ASSERT_TRUE(RunMenu([this] { return menu_->GetScroll() == SaveMenu::ScrollToShow(4, 0); }, 10));
    EXPECT_FLOAT_EQ(menu_->GetScroll(), 4 * 209 - 588);
    // Two notches move the list down two rows within one frame: 248 + 418 = 666. Row 4 begins at
    // 836 and so can keep the focus.
    touch_->Wheel(-2);
    MenuFrame();
    EXPECT_FLOAT_EQ(menu_->GetScroll(), 4 * 209 - 588 + 2 * 209);
    EXPECT_GE(menu_->GetFocus() * 209.0f, menu_->GetScroll()) << "the focus stays in view";
    Press(host::Key::Escape);
    ASSERT_TRUE(RunMenu([this] { return menu_->IsKilled(); }, 40));
    // Leaving the menu reports twice, 0 and then 1, and the order counts.
    EXPECT_EQ(results_, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace rinto::test
