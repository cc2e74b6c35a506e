// The system menu over the fixture story: its items by scenario selector, the staggered slide,
// taps and keys, a missing atlas, and the leave question answered No and then Yes (one save,
// the pending system values written, one change of scene).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RomWriter.h"
#include "StoryFixture.h"
#include "TXAWriter.h"
#include "adv/Context.h"
#include "adv/StoryAutomation.h"
#include "adv/StoryTrace.h"
#include "adv/SystemMenu.h"
#include "app/Application.h"
#include "app/FrameBuffer.h"
#include "app/TouchFixture.h"
#include "graphics/DepthStencil.h"
#include "graphics/RenderFixture.h"
#include "graphics/RenderTexture.h"
#include "host/AppServices.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"
#include "storage/CachedFile.h"
#include "storage/File.h"
#include "support/TempDir.h"
#include "ui/InputSteps.h"
#include "ui/SystemSoundProbe.h"

namespace rinto::test {
namespace {

using Menu = ADV::SystemMenu;

// The middle of item `i`, logical units.
Point ItemCentre(int i) {
    // Counts visible rows from the top, not item types: for selector 15 row 0 holds type 2. With
    // kTop 72 and rows 136 high, 68 is half a row, so row 4 gives y = 72 + 544 + 68 = 684. The x
    // of 200 lies inside the touch range, which ends at 455.
    return Point(200, Menu::kTop + Menu::kItemHeight * static_cast<float>(i) + 68);
}

// Ownership runs from scene_ to its task pool to the menu. The fixture keeps a plain pointer to
// the menu beside that chain and drives everything through Frame(), so nothing moves between two
// calls of it.
class SystemMenuTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, which
        // therefore has to cope with pointers that were not filled yet.
        ASSERT_TRUE(host::AppServices::Configure((dir_ / "data").string(), false));
        StoryAutomation::Reset();
        g_saveData = std::make_unique<SaveData>();
        g_script = CompileStoryFile("fixture.scn");
        ASSERT_TRUE(g_script);
        File::Initialize();
        CachedFile::Initialize();
        target_ = std::make_unique<RenderTexture>(960, 540);
        depth_ = std::make_unique<DepthStencil>(960, 540);
        framebuffer_ = std::make_unique<FrameBuffer>();
    }
    void TearDown() override {
        // The scene goes first, while the script, the save data, the file layer and the GL objects
        // it ran with still exist. The rest follows roughly in reverse order of SetUp.
        scene_.reset();
        // This is a global, and the leave test ends with a scene waiting in it; the next test
        // would otherwise start with that one.
        g_nextScene = nullptr;
        // Also covers a test that a fatal assertion ended before its own Close().
        StoryTrace::Close();
        g_script.reset();
        g_saveData.reset();
        CachedFile::Finalize();
        File::Finalize();
        // GL objects have to be released before the base class takes its rendering set-up down.
        framebuffer_.reset();
        depth_.reset();
        target_.reset();
        RenderFixture::TearDown();
    }

    // "/sysmenu.txa" with the two sprites, in an archive of its own.
    void MountAtlas() {
        std::vector<tool::TXAWriter::Sprite> sprites;
        for (const char* name : {"menu", "menu_flash"}) {
            tool::TXAWriter::Sprite sprite;
            sprite.name = name;
            sprite.width = sprite.height = 4;
            // Width by height by four channels: 64 bytes, all of them 200. The tests look at
            // states and positions, so the sprites need no real picture.
            sprite.rgba.assign(4 * 4 * 4, 200);
            sprites.push_back(sprite);
        }
        std::vector<u8> atlas;
        std::string error;
        ASSERT_TRUE(tool::TXAWriter::Build(sprites, {}, &atlas, &error)) << error;
        tool::RomWriter rom;
        ASSERT_TRUE(rom.AddFile("/sysmenu.txa", atlas, error)) << error;
        ASSERT_TRUE(rom.Write((dir_ / "menu.rom").string(), tool::RomWriter::kDefaultUnitBytes, error))
            << error;
        // The archive is named without its extension and the folder with its closing slash, which
        // together lead to the menu.rom just written.
        File::MountArchives({{"menu", 0}}, dir_.path().string() + "/");
    }

    // A new story with `selector`, played to its first message.
    void Start(int selector) {
        // The new ADV is built before the assignment destroys an old one, so tests that start
        // several stories reset scene_ themselves between them.
        scene_ = std::make_unique<ADV>(ADV::NewGameData(selector));
        // The context may still be null in the first frames; the order of the && keeps the message
        // layer from being asked before there is one.
        ASSERT_TRUE(RunUntil([&] { return scene_->GetContext() && scene_->GetMessageLayer()->IsShowing(); }));
    }
    void OpenMenu() {
        // The plain pointer is taken before the move, which empties `menu`. It is valid only as
        // long as the pool keeps the task.
        auto menu = std::make_unique<Menu>(scene_.get());
        menu_ = menu.get();
        scene_->GetTaskPool().AddTask(std::move(menu));
    }
    bool MenuOpen() { return menu_->GetState() == Menu::STATE_OPEN && !menu_->IsMoving(); }

    // One frame of the application: update, then draw into the frame target.
    void Frame() {
        // Touches are handed over before the update, so the scene sees them in the same frame, and
        // drawing comes last to show the updated state.
        touch_.Frame(16);
        scene_->Update(1);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_->GetName());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_->GetTexture(), 0);
        depth_->Attach();
        glViewport(0, 0, 960, 540);
        scene_->Render();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ResetState();
        // Tap() and Press() run their frames through here too, so the count covers them as well.
        ++frames_;
    }
    // Frames until `done`, at most `limit`. The workers (the replay, the reads, the save) get a
    // moment between the frames.
    template <class Done>
    bool RunUntil(Done done, int limit = 3000) {
        // The condition is tested before a frame is run, so one that already holds costs no frame.
        // It is asked again after the loop, which lets the last permitted frame count; it must
        // therefore have no side effects.
        for (int i = 0; i < limit && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frame();
        }
        return done();
    }
    void Tap(const Point& p) {
        TapAt(touch_, p, [this] { Frame(); });
    }
    void Press(host::Key key) {
        PressKey(touch_, key, [this] { Frame(); });
    }

    // Declared first and so destroyed last, after the members that may use files in it.
    TempDir dir_{"rinto-sysmenu"};
    TouchDriver touch_;
    std::unique_ptr<ADV> scene_;
    // Not owned. Once the pool has dropped the menu this dangles, so tests that wait for its end
    // watch TaskCount() instead.
    Menu* menu_ = nullptr;
    int frames_ = 0;
    std::unique_ptr<RenderTexture> target_;
    std::unique_ptr<DepthStencil> depth_;
    std::unique_ptr<FrameBuffer> framebuffer_;
};

TEST_F(SystemMenuTest, TheItemsFollowTheSelectorAndStartAt72) {
    struct Case {
        int selector;
        std::vector<int> types;
        const char* question;
    };
    // Selector 0 has all five types; the other two leave out 0 and 1, so their row 0 is type 2 and
    // their last row is 2 instead of 4.
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4}, "ゲームを終了して、タイトル画面に戻ります。@rよろしいですか？"},
        {15, {2, 3, 4}, "スペシャルの選択画面に戻ります。@rよろしいですか？"},
        {105, {2, 3, 4}, "思ヒ出の選択画面に戻ります。@rよろしいですか？"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        Start(c.selector);
        OpenMenu();
        std::vector<int> types;
        for (const Menu::Item& item : menu_->GetItems()) types.push_back(item.type);
        EXPECT_EQ(types, c.types);
        EXPECT_STREQ(Menu::LeaveQuestion(c.selector), c.question);
        const int count = static_cast<int>(c.types.size());
        // No frame has run since OpenMenu(), so the answers must come from the layout and not from
        // how far the items have slid. Both ranges exclude their end: row 0 covers y 72 to 207 and
        // x up to 455. With three items y 479 is still row 2 and 480 is outside; with five the
        // last line is 751.
        EXPECT_EQ(menu_->GetTouchItem(0, 72), 0);
        EXPECT_EQ(menu_->GetTouchItem(455, 207), 0);
        EXPECT_EQ(menu_->GetTouchItem(10, 208), 1);
        EXPECT_EQ(menu_->GetTouchItem(10, 71), -1);
        EXPECT_EQ(menu_->GetTouchItem(456, 72), -1);
        EXPECT_EQ(menu_->GetTouchItem(10, 72 + 136 * count - 1), count - 1);
        EXPECT_EQ(menu_->GetTouchItem(10, 72 + 136 * count), -1);
        scene_.reset();
    }
}

TEST_F(SystemMenuTest, ItemsSlideInOneAfterAnotherAndTouchesWaitForThem) {
    MountAtlas();
    Start(0);
    OpenMenu();
    // -1 stands for an item that has not moved yet; otherwise the entry is the number of the frame
    // that first showed it past 0.
    std::vector<int> firstMoved(5, -1);
    auto step = [&] {
        Frame();
        for (size_t item = 0; item < 5; ++item) {
            if (firstMoved[item] < 0 && menu_->GetItems()[item].slide.GetCurrentPos() > 0)
                firstMoved[item] = frames_;
        }
    };
    bool tapped = false;
    for (int i = 0; i < 3000 && (menu_->GetState() == Menu::STATE_LOADING || menu_->IsMoving()); ++i) {
        // The atlas is read on the archive layer's thread.
        if (menu_->GetState() == Menu::STATE_LOADING)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The first item is in place; the others still slide.
        if (!tapped && firstMoved[0] >= 0 && frames_ == firstMoved[0] + 6) {
            // Six frames after item 0 first moved, item 1 has started (at 4), while items 2 to 4
            // are due at 8, 12 and 16, so the menu is certainly still moving.
            tapped = true;
            const Point p = ItemCentre(0);
            touch_.Touch(host::TouchPhase::Began, static_cast<int>(p.x), static_cast<int>(p.y));
            // Press and release need a frame between them. Tap() would run plain frames without
            // recording, and item 2, due at 8, could be noted late.
            step();
            touch_.Touch(host::TouchPhase::Ended, static_cast<int>(p.x), static_cast<int>(p.y));
        }
        step();
    }
    ASSERT_GE(firstMoved[0], 0);
    ASSERT_TRUE(tapped);
    for (size_t item = 1; item < 5; ++item) {
        EXPECT_EQ(firstMoved[item] - firstMoved[0], 4 * static_cast<int>(item)) << item;
    }
    EXPECT_TRUE(MenuOpen()) << "the tap while the others slid did nothing";
    // The menu itself is the one task; a dialog or list opened by the tap would make it two.
    EXPECT_EQ(scene_->GetTaskPool().TaskCount(), 1u) << "nothing was decided";
    for (const Menu::Item& item : menu_->GetItems()) EXPECT_FLOAT_EQ(item.slide.GetCurrentPos(), 1);
}

TEST_F(SystemMenuTest, ATapOutsideTheItemsClosesItWithTheCancelSound) {
    MountAtlas();
    // Right of the items, above the first row, and below the last: 72 + 680 + 20 = 772, past the
    // final line at 751.
    const Point outside[] = {{700, 300}, {100, 40}, {100, 72 + 136 * 5 + 20}};
    for (const Point& p : outside) {
        SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
        SystemSoundProbe cancel(SYSSE_CANCEL);
        Start(0);
        OpenMenu();
        ASSERT_TRUE(RunUntil([&] { return MenuOpen(); }));
        EXPECT_EQ(scene_->GetSuspendCount(), 1);
        Tap(p);
        EXPECT_EQ(cancel.Plays(), 1u);
        EXPECT_EQ(menu_->GetState(), Menu::STATE_CLOSING);
        // The suspension is given back as soon as closing begins, while the menu is still sliding
        // out and in the pool.
        EXPECT_EQ(scene_->GetSuspendCount(), 0) << "the story goes on";
        ASSERT_TRUE(RunUntil([&] { return scene_->GetTaskPool().TaskCount() == 0; }, 60));
        scene_.reset();
    }
}

TEST_F(SystemMenuTest, WithoutItsPicturesTheMenuPlaysTheErrorSoundAndGivesTheStoryBack) {
    SystemSoundProbe error(SYSSE_ERROR);
    LogCapture log;
    Start(0);
    OpenMenu();
    // The story is already held before the menu has had its first frame, so the failure path has a
    // suspension to undo.
    EXPECT_EQ(scene_->GetSuspendCount(), 1);
    Frame();
    EXPECT_EQ(error.Plays(), 1u);
    EXPECT_EQ(scene_->GetSuspendCount(), 0);
    EXPECT_TRUE(menu_->IsKilled());
    EXPECT_NE(log.Text().find("/sysmenu.txa could not be read"), std::string::npos) << log.Text();
}

TEST_F(SystemMenuTest, KeysWalkTheItemsAndCloseTheMenu) {
    MountAtlas();
    // Lives through the whole test, so the single play expected at the end also shows that
    // returning from the word list made no cancel sound.
    SystemSoundProbe cancel(SYSSE_CANCEL);
    Start(0);
    OpenMenu();
    ASSERT_TRUE(RunUntil([&] { return MenuOpen(); }));
    Press(host::Key::Down);
    EXPECT_EQ(menu_->GetCursor(), 0) << "the first key shows the cursor where it is";
    EXPECT_FLOAT_EQ(menu_->GetItems()[0].focus.GetTargetPos(), 1);
    // Six presses from row 0 would pass the end; the cursor stops at 4. Wrapping around five rows
    // would have given 1.
    for (int i = 0; i < 6; ++i) Press(host::Key::Down);
    EXPECT_EQ(menu_->GetCursor(), 4);
    Press(host::Key::Up);
    EXPECT_EQ(menu_->GetCursor(), 3);
    // The target is checked and not the current position, because the highlight is still on its
    // way right after the key.
    EXPECT_FLOAT_EQ(menu_->GetItems()[3].focus.GetTargetPos(), 1);
    EXPECT_FLOAT_EQ(menu_->GetItems()[4].focus.GetTargetPos(), 0);
    Press(host::Key::Enter);
    Frame();
    EXPECT_FALSE(MenuOpen()) << "the word list opens over the story";
    ASSERT_TRUE(RunUntil([&] { return MenuOpen(); })) << "without its pictures here it gives the menu back";
    Press(host::Key::Escape);
    EXPECT_EQ(cancel.Plays(), 1u);
    EXPECT_EQ(menu_->GetState(), Menu::STATE_CLOSING);
}

TEST_F(SystemMenuTest, LeavingAsksFirstThenSavesOnceAndChangesTheSceneOnce) {
    MountAtlas();
    const std::filesystem::path trace = dir_ / "trace.txt";
    // Opened before the story starts, so its lines are recorded from the beginning.
    ASSERT_TRUE(StoryTrace::Open(trace.string()));
    Start(0);
    // A value the story set that no counted position has written yet.
    scene_->GetContext()->SetPendingValue(40, 7);
    OpenMenu();
    ASSERT_TRUE(RunUntil([&] { return MenuOpen(); }));

    // No (the dialog starts on it): the menu comes back and the story stays.
    Tap(ItemCentre(4));
    ASSERT_TRUE(RunUntil([&] { return scene_->GetTaskPool().TaskCount() == 2; }, 30)) << "the question";
    for (int i = 0; i < 15; ++i) Frame();
    Press(host::Key::Enter);
    // Waiting for one task as well makes sure the dialog is gone before the menu is tapped again.
    ASSERT_TRUE(RunUntil([&] { return MenuOpen() && scene_->GetTaskPool().TaskCount() == 1; }, 60));
    EXPECT_FALSE(g_nextScene);
    // Asking the question must not write the pending value; that belongs to the Yes path.
    EXPECT_EQ(g_saveData->system.GetValue(40), 0);

    // Yes, button 0.
    Tap(ItemCentre(4));
    ASSERT_TRUE(RunUntil([&] { return scene_->GetTaskPool().TaskCount() == 2; }, 30));
    for (int i = 0; i < 15; ++i) Frame();
    Press(host::Key::Left);
    Press(host::Key::Enter);
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(g_nextScene); })) << "the title after the save";
    // Nothing here switches to the next scene, so the old one keeps running; a second save would
    // show up during these frames.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(g_saveData->system.GetValue(40), 7) << "the pending value was written";
    // Read back from disk into a fresh object, since g_saveData would show the value even if the
    // file had missed it.
    SaveData saved;
    ASSERT_EQ(SaveFile::Load(host::AppServices::DocumentDir().value_or(""), saved), SaveFile::RESULT_OK);
    EXPECT_EQ(saved.system.GetValue(40), 7);
    StoryTrace::Close();
    const std::string lines = ReadTextFile(trace.string());
    size_t saves = 0;
    for (size_t at = lines.find("# save OK"); at != std::string::npos; at = lines.find("# save OK", at + 1))
        ++saves;
    EXPECT_EQ(saves, 1u) << lines;
}

}  // namespace
}  // namespace rinto::test
