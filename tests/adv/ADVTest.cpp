// The scene itself, on the headless GL context, without archives: the new game, the buttons
// and their input, event skip after play, the rebuild, budgets, misfits and the story's end.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "StoryFixture.h"
#include "adv/ADV.h"
#include "adv/Context.h"
#include "adv/GameState.h"
#include "adv/SceneLoader.h"
#include "adv/ScreenSignature.h"
#include "adv/StoryAutomation.h"
#include "adv/StoryTrace.h"
#include "app/TouchFixture.h"
#include "app/UpdateTask.h"
#include "base/RunSeed.h"
#include "graphics/RenderTexture.h"
#include "host/AppServices.h"
#include "layers/LayerGroup.h"
#include "layers/ScreenLayer.h"
#include "layers/TileLayerLoader.h"
#include "message/MessageLayer.h"
#include "message/SelectLayer.h"
#include "save/AchieveData.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"

namespace rinto::test {
namespace {

// The register in which the tests find the item taken at the second choice, counted from 0.
constexpr int kSecond = 2;
const std::vector<int> kAnswers = {3, 1, 0, 0};

// The search restarts one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class ADVTest : public SceneFixture {
protected:
    // The base class goes first. A story that does not compile fails the assertion here, and the
    // test's body is then not run.
    void SetUp() override {
        SceneFixture::SetUp();
        g_script = CompileStoryFile("fixture.scn");
        ASSERT_TRUE(g_script);
    }

    // The loader hands the context over last.
    bool Playing() { return scene_->GetContext() != nullptr; }
};

// Follows a new game over the border between loading and playing. When the context arrives the
// position is still 0 and no message shows; a single further frame then plays two commands, which
// brings both the position and the last-played record to 2.
TEST_F(ADVTest, NewGameShowsTheFirstMessageAfterTheStartDissolve) {
    Start(GameData());
    int dissolveFrames = 0;
    // The dissolve's frames are counted inside the polled condition, which is why the expected
    // length is allowed to be one off.
    ASSERT_TRUE(RunUntil([&] {
        if (scene_->GetDissolver().IsBusy()) ++dissolveFrames;
        return scene_->GetContext() != nullptr;
    }));
    EXPECT_EQ(scene_->GetAtlas(), nullptr) << "no archive holds /adv.txa: the story goes on without it";
    EXPECT_NEAR(dissolveFrames, ADV::SceneLoader::kStartDissolveFrames, 1)
        << "the mask is missing: an even fade";
    const GameData& data = scene_->GetContext()->GetGameData();
    EXPECT_TRUE(data.used);
    EXPECT_EQ(data.selector, 0);
    EXPECT_EQ(data.position, 0u);
    EXPECT_EQ(State().position, 0) << "nothing played before the dissolve ends";
    EXPECT_FALSE(scene_->GetMessageLayer()->IsShowing());
    EXPECT_TRUE(scene_->AreButtonsShown());

    Frame();
    EXPECT_EQ(State().position, 2) << "the chapter start and the first message";
    EXPECT_TRUE(scene_->GetMessageLayer()->IsShowing());
    EXPECT_TRUE(g_saveData->last.used) << "the last-played record follows the message";
    EXPECT_EQ(g_saveData->last.position, 2u);
}

// NewGameData takes its story seed from the run seed, so the run seed is set again before each
// call that is compared. The same 5 must give equal seeds, and 6 another one. No scene is needed
// for this.
TEST(ADVNewGameTest, FixedRunSeedFixesTheStorySeed) {
    RunSeed::Set(5);
    const GameData first = ADV::NewGameData(0);
    RunSeed::Set(5);
    EXPECT_EQ(ADV::NewGameData(0).seed, first.seed);
    RunSeed::Set(6);
    EXPECT_NE(ADV::NewGameData(0).seed, first.seed);
    const GameData special = ADV::NewGameData(16);
    EXPECT_TRUE(special.used);
    EXPECT_EQ(special.selector, 16);
    EXPECT_EQ(special.position, 0u);
    EXPECT_TRUE(special.history.empty());
    EXPECT_NE(special.month, 0) << "stamped with the date";
}

// The table checks the selectors on both sides of the rule, such as 10 and 12, 15 and 16, 99 and
// 100. The loop then shows what the rule means in play: the same tap inside the skip button turns
// skipping on for selector 0 and does nothing for 12.
TEST_F(ADVTest, RestrictedStoriesHaveNoButtons) {
    struct Case {
        int selector;
        bool restricted;
    };
    const Case cases[] = {{0, false}, {9, false},  {10, false}, {12, true},
                          {15, true}, {16, false}, {99, true},  {100, false}};
    for (const Case& c : cases) EXPECT_EQ(ADV::IsRestrictedSelector(c.selector), c.restricted) << c.selector;

    for (const int selector : {0, 12}) {
        SCOPED_TRACE("selector " + std::to_string(selector));
        Start(ADV::NewGameData(selector));
        ASSERT_TRUE(RunUntil([&] { return Playing(); }));
        ASSERT_TRUE(scene_->IsControlEnabled());
        const Rect& skip = scene_->GetButton(ADV::BUTTON_SKIP).rect;
        const int x = static_cast<int>(skip.origin.x + 72);
        const int y = static_cast<int>(skip.origin.y + 72);
        scene_->OnBegin(nullptr, x, y);
        scene_->OnTap(nullptr, x, y);
        EXPECT_EQ((scene_->GetModeBits() & ADV::MODE_SKIP) != 0, selector == 0);
        scene_.reset();
    }
}

// The save stands at position 4, before the second choice, and its recorded answers differ from
// the automation's answer of 1. After the live choice the register holds 1; if the skip replayed
// the save's answers instead, it would hold another value afterwards. An event of -1 means that
// none is running, and the absence of a misfit shows that the replay agreed with the story.
TEST_F(ADVTest, EventSkipAfterAChoiceMadeAfterLoadingFollowsThatChoice) {
    // The save's own future took the first item at the second choice; live play takes the second.
    Start(RecordGame(*g_script, kAnswers, 4));
    StoryAutomation::Options automation;
    automation.answers = {1};
    automation.autoMode = true;
    StoryAutomation::Configure(automation);
    ASSERT_TRUE(RunUntil([&] { return Playing(); }));
    EXPECT_EQ(State().position, 4);
    // The context is tested first because a loader may be holding it, and State reads from it.
    ASSERT_TRUE(RunUntil([&] { return scene_->GetContext() && State().event >= 0; }));
    EXPECT_EQ(scene_->GetContext()->GetRegs().GetValue(kSecond), 1);

    scene_->EventSkip();
    ASSERT_TRUE(RunUntil([&] { return Playing(); }));
    EXPECT_EQ(State().event, -1);
    EXPECT_GE(State().position, 9);
    EXPECT_EQ(scene_->GetContext()->GetRegs().GetValue(kSecond), 1)
        << "the look-ahead replayed the live choice";
    EXPECT_FALSE(scene_->GetContext()->GetMisfit().Any()) << scene_->GetContext()->GetMisfit().details;
}

// The state is written by hand instead of being played, so that the four layers differ in ways a
// mixed-up rebuild would show: each page and slot has its own x, and the sub-z has to equal the
// layer id of its record.
TEST_F(ADVTest, RebuildPlacesEachPageFromItsOwnRecord) {
    Start(ADV::NewGameData(0));
    ASSERT_TRUE(RunUntil([&] { return Playing(); }));
    // A context standing where the story holds a layer on each page of slot 0, and a copy of
    // the front layer on the back page of slot 1, moved there since it was copied.
    std::unique_ptr<ADV::Context> context =
        std::make_unique<ADV::Context>(scene_.get(), g_script.get(), scene_->GetContext()->GetLiveGameData());
    context->SetTargetPosition(0);
    ADV::GameState& state = context->GetState();
    auto record = [](ADV::GameState::LayerRecord& r, int id, int x) {
        r.type = 0;
        r.layerId = id;
        r.properties[Layer::PROP_X] = x;
    };
    record(state.slots[0].front, 5, 100);
    record(state.slots[0].back, 6, 200);
    // Slot 0's back page is marked as a layer of its own, with id 6. Slot 1 sets only backUsed
    // further down, so its back page is a copy that shares id 7 with the front but keeps its own x
    // of 350.
    state.slots[0].backUsed = state.slots[0].backOwn = true;
    record(state.slots[1].front, 7, 300);
    record(state.slots[1].back, 7, 350);
    state.slots[1].backUsed = true;
    state.screenProperties[Layer::PROP_Y] = 40;
    scene_->Jump(context, ADV::SceneLoader::MODE_JUMP);
    // Checked before another frame runs: Jump itself must have taken the picture of the old
    // screen, at the root group's width.
    ASSERT_NE(scene_->GetDissolver().GetSource(), nullptr) << "the dissolve starts from the screen of now";
    EXPECT_EQ(scene_->GetDissolver().GetSource()->GetWidth(),
              scene_->GetRootGroup().GetTexture()->GetWidth());
    ASSERT_TRUE(RunUntil([&] { return Playing(); }));

    struct Case {
        int page;
        int slot;
        float x;
        int subZ;
    };
    const Case cases[] = {{0, 0, 100, 5}, {1, 0, 200, 6}, {0, 1, 300, 7}, {1, 1, 350, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + " slot " + std::to_string(c.slot));
        const Layer* layer = scene_->GetLayer(c.page, c.slot);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetPropertyValue(Layer::PROP_X), c.x);
        EXPECT_EQ(layer->GetSubZ(), c.subZ);
    }
    EXPECT_EQ(scene_->GetLayer(0, 2), nullptr);
    EXPECT_EQ(scene_->GetScreenLayer()->GetPropertyValue(Layer::PROP_Y), 40);
}

// The touch driver's host stage ends the application (and with it the shader set) when it goes,
// so its test has a suite of its own.
class ADVInputTest : public ADVTest {};

// The press reaches the scene through the real input path, so each step needs the driver's frame
// and then the scene's. The finger goes down on the skip button, a task takes the input for two
// frames, and the finger is lifted only after that. Skipping must stay off.
TEST_F(ADVInputTest, TouchTrackedWhenATaskTakesTheInputEndsWithoutATap) {
    TouchDriver touch;
    Start(ADV::NewGameData(0));
    ASSERT_TRUE(RunUntil([&] { return Playing() && scene_->IsControlEnabled(); }));
    const Rect& skip = scene_->GetButton(ADV::BUTTON_SKIP).rect;
    const int x = static_cast<int>(skip.origin.x + 72);
    const int y = static_cast<int>(skip.origin.y + 72);
    touch.Touch(host::TouchPhase::Began, x, y);
    touch.Frame(16);
    Frame();
    // A modal task comes and goes while the finger stays down; it is lifted afterwards.
    int frames = 2;
    // The count goes from 2 to 1 and then to 0, so the task ends in its second update. Five frames
    // leave time after it with the finger still down.
    scene_->GetTaskPool().AddTask(std::make_unique<UpdateTask>([&frames](float) { return --frames > 0; }));
    for (int i = 0; i < 5; ++i) {
        touch.Frame(16);
        Frame();
    }
    ASSERT_EQ(scene_->GetTaskPool().TaskCount(), 0u);
    touch.Touch(host::TouchPhase::Ended, x, y);
    for (int i = 0; i < 3; ++i) {
        touch.Frame(16);
        Frame();
    }
    EXPECT_EQ(scene_->GetModeBits() & ADV::MODE_SKIP, 0)
        << "the press before the task must not become a tap after it";
}

// Walks through the keys in one scene, each step starting from the modes the last one left. Ctrl
// counts for as long as it is held, whereas A, Escape, H and Enter are pressed and released before
// a single frame and must still register. Auto mode is turned on again before Escape, since
// otherwise the cleared modes would prove nothing.
TEST_F(ADVInputTest, DesktopKeysDriveTheModesAndTheWindow) {
    TouchDriver keys;
    Start(ADV::NewGameData(0));
    ASSERT_TRUE(
        RunUntil([&] { return Playing() && scene_->GetStatus() != 0 && scene_->IsControlEnabled(); }));
    auto frame = [&] {
        keys.Frame(16);
        Frame();
    };
    keys.Key(host::Key::Ctrl, true);
    frame();
    EXPECT_NE(scene_->GetModeBits() & ADV::MODE_SKIP, 0) << "skip while Ctrl is held";
    keys.Key(host::Key::Ctrl, false);
    frame();
    EXPECT_EQ(scene_->GetModeBits() & ADV::MODE_SKIP, 0);

    keys.Key(host::Key::A, true);
    keys.Key(host::Key::A, false);
    frame();
    EXPECT_NE(scene_->GetModeBits() & ADV::MODE_AUTO, 0);
    keys.Wheel(1);
    frame();
    EXPECT_EQ(scene_->GetModeBits(), 0) << "the wheel opens the backlog, which clears the modes";
    // The backlog, without its pictures here, gives the story back at once.
    ASSERT_TRUE(RunUntil([&] { return scene_->GetStatus() != 0 && scene_->IsControlEnabled(); }));
    keys.Key(host::Key::A, true);
    keys.Key(host::Key::A, false);
    frame();
    EXPECT_NE(scene_->GetModeBits() & ADV::MODE_AUTO, 0);
    keys.Key(host::Key::Escape, true);
    keys.Key(host::Key::Escape, false);
    frame();
    EXPECT_EQ(scene_->GetModeBits(), 0) << "the menu key clears the modes";

    // The menu, without its pictures here, gives the story back once its backdrop has gone.
    ASSERT_TRUE(RunUntil([&] { return scene_->GetStatus() != 0 && scene_->IsControlEnabled(); }));
    keys.Key(host::Key::H, true);
    keys.Key(host::Key::H, false);
    frame();
    EXPECT_EQ(scene_->GetHiddenCount(), 1);
    keys.Key(host::Key::Enter, true);
    keys.Key(host::Key::Enter, false);
    frame();
    frame();
    EXPECT_EQ(scene_->GetHiddenCount(), 0) << "any key that acts on the story brings the window back";
}

// Each range is inclusive at both ends: 3 to 10 finds both 3 and 10, while 4 to 9 finds nothing. A
// range whose low end is above its high end selects nothing either.
TEST_F(ADVTest, SelectedLayersAreTheAllocatedIdsOfTheRange) {
    Start(ADV::NewGameData(0));
    ASSERT_TRUE(RunUntil([&] { return Playing(); }));
    ADV::GameState& state = scene_->GetContext()->GetState();
    // Allocated out of numerical order, so that the first case can tell the allocator's order from
    // a sorted one.
    for (const int id : {500, 3, 10, 1023}) state.allocator.Alloc(id);
    struct Case {
        int low, high;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {0, 1023, {500, 3, 10, 1023}},  // longer than the allocated ids: in the allocator's order
        {3, 10, {3, 10}},               // shorter: in increasing order
        {4, 9, {}},
        {10, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + "-" + std::to_string(c.high));
        state.selectionLow = static_cast<u16>(c.low);
        state.selectionHigh = static_cast<u16>(c.high);
        std::vector<int> ids;
        // The slot handed to the callback must be the one the allocator itself gives for that id.
        scene_->EnumSelectedLayers(scene_->GetContext(), [&](int id, int slot) {
            EXPECT_EQ(slot, state.allocator.Find(id));
            ids.push_back(id);
        });
        EXPECT_EQ(ids, c.ids);
    }
}

// The story jumps back to its start for ever without a command that waits. That the test ends at
// all shows each frame being given back, and the count of 1 over three frames shows that the
// warning is not repeated.
TEST_F(ADVTest, StoryThatNeverWaitsGivesTheFrameBack) {
    g_script = CompileStory("loop:\nLOGSET text=\"x\"\ngoto loop\n");
    ASSERT_TRUE(g_script);
    Start(ADV::NewGameData(0));
    ASSERT_TRUE(RunUntil([&] { return Playing(); }));
    LogCapture log;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(Count(log.Text(), "without waiting"), 1);
}

// The game is recorded with the full story before g_script is replaced, so the save belongs to a
// story with one more choice item than the one that loads it. The load must still reach position
// 7, with one notice on the screen and one line in the log.
TEST_F(ADVTest, SaveOfAnotherVersionResumesAndTellsThePlayerOnce) {
    const GameData save = RecordGame(*g_script, {3, 2, 0, 0}, 7);
    std::string source = ReadTextFile(AdvDataPath("fixture.scn"));
    const std::string item = R"(, "家に戻る"])";
    // If the item were no longer in the story file, find would return npos and replace would
    // throw, so the test cannot pass on an unchanged story.
    source.replace(source.find(item), item.size(), "]");
    g_script = CompileStory(source);
    ASSERT_TRUE(g_script);
    LogCapture log;
    Start(save);
    ASSERT_TRUE(RunUntil([&] { return Playing(); }));
    EXPECT_TRUE(scene_->IsNoticeShown());
    EXPECT_EQ(Count(log.Text(), "another version"), 1);
    EXPECT_EQ(State().position, 7);
}

// Plays a whole story by automation, then reads the save back from the disk. Loading it into a
// fresh SaveData shows that the values were written to the file and not just left in memory.
TEST_F(ADVTest, StoryEndSavesAndQuitsWhenAskedTo) {
    StoryAutomation::Options automation;
    automation.answers = {0, 0};
    automation.autoMode = true;
    automation.quitAfterStory = true;
    StoryAutomation::Configure(automation);
    // Starts below any status the wait accepts, so the wait ends only when the quit handler has
    // run. The handler writes to this local through a reference.
    int status = -1;
    StoryAutomation::SetQuitHandler([&status](int s) { status = s; });
    Start(ADV::NewGameData(0));
    ASSERT_TRUE(RunUntil([&] { return status >= 0; }, 20000));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(scene_->IsExiting());
    SaveData saved;
    ASSERT_EQ(SaveFile::Load(host::AppServices::DocumentDir().value_or(""), saved), SaveFile::RESULT_OK);
    EXPECT_EQ(saved.system.GetValue(7), 3) << "the pending value reached the save";
    EXPECT_TRUE(saved.last.used);
    EXPECT_EQ(saved.last.position, 12u);
    EXPECT_TRUE(AchieveData::IsMarked(saved.achieve.readFlags, 0)) << "the first message was read";
}

// Starts from an unread message with both modes on and changes one condition at a time. Auto mode
// runs only while skipping is held back, so the two swap when skip-read-only is turned off. A
// running event, here number 3, stops both.
TEST_F(ADVTest, SkipModePausesOnUnreadMessagesAndEventsTakeBothModes) {
    Start(ADV::NewGameData(0));
    ASSERT_TRUE(RunUntil([&] { return Playing() && scene_->GetMessageLayer()->IsShowing(); }));
    ADV::Context* context = scene_->GetContext();
    scene_->SetModeBits(ADV::MODE_SKIP | ADV::MODE_AUTO);
    EXPECT_FALSE(scene_->IsSkipEnabled(context)) << "the message is unread and skip-read-only is on";
    EXPECT_FALSE(scene_->IsSkippable(context)) << "the skip button is drawn at half alpha";
    EXPECT_TRUE(scene_->IsAutoEnabled(context)) << "auto mode goes on meanwhile";
    g_saveData->config.skipReadOnly = 0;
    EXPECT_TRUE(scene_->IsSkipEnabled(context));
    EXPECT_FALSE(scene_->IsAutoEnabled(context)) << "skipping wins";
    // Put back to 1 before the message is marked read, so that the next result comes from the read
    // mark alone.
    g_saveData->config.skipReadOnly = 1;
    context->GetState().messageRead = true;
    EXPECT_TRUE(scene_->IsSkipEnabled(context));
    context->GetState().event = 3;
    EXPECT_FALSE(scene_->IsSkipEnabled(context));
    EXPECT_FALSE(scene_->IsAutoEnabled(context));
}

// A fling must be faster than 20 and lean clearly to one axis, so 20 downwards and 30 by 30 both
// do nothing. The others hide the window and clear the modes at once; what follows separates a
// window hidden until a tap from a menu that gives the story back by itself.
TEST_F(ADVTest, GesturesActOnlyWhereTheyShould) {
    struct Case {
        const char* name;
        int vx, vy;
        bool hides;        // the window is hidden at once (a hidden-window task, or a menu over it)
        bool staysHidden;  // until the next tap: a hidden-window task
        bool clearsModes;
    };
    const Case cases[] = {
        {"fling at exactly the speed limit", 0, 20, false, false, false},
        {"fling at 45 degrees", 30, 30, false, false, false},
        {"fling down", 0, 30, true, true, true},
        {"fling right: the system menu, which gives the story back without its pictures", 30, 0, true, false,
         true},
        {"fling left: the backlog, which gives the story back without its pictures", -30, 0, true, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(ADV::NewGameData(0));
        ASSERT_TRUE(RunUntil([&] { return Playing() && scene_->GetStatus() != 0; }));
        scene_->SetModeBits(ADV::MODE_AUTO);
        scene_->OnFling(nullptr, c.vx, c.vy);
        EXPECT_EQ(scene_->GetHiddenCount(), c.hides ? 1 : 0);
        EXPECT_EQ(scene_->GetModeBits() == 0, c.clearsModes);
        if (c.hides) {
            Frame();
            if (c.staysHidden) {
                EXPECT_EQ(scene_->GetHiddenCount(), 1);
                EXPECT_FALSE(scene_->IsControlEnabled()) << "the window is hidden until the next tap";
            } else {
                // A menu gives the story back once it finds it cannot show (the backlog after its
                // worker's replay).
                EXPECT_TRUE(RunUntil([&] { return scene_->GetHiddenCount() == 0; }, 600));
            }
        }
        scene_.reset();
    }
}

// The save at position 8 stands inside an event. The first tap only starts the banner's fade,
// which after 8 of 32 frames is at 0.25. The long press takes the context away at once, and it
// comes back with the event over.
TEST_F(ADVTest, DuringAnEventTapsShowTheSkipBannerAndALongPressSkips) {
    Start(RecordGame(*g_script, kAnswers, 8));
    ASSERT_TRUE(RunUntil([&] { return Playing(); }));
    ASSERT_GE(State().event, 0);
    scene_->OnBegin(nullptr, 960, 300);
    scene_->OnTap(nullptr, 960, 300);
    Mover& hint = scene_->GetEventSkipHint();
    EXPECT_TRUE(hint.IsMoving());
    for (int i = 0; i < 8; ++i) Frame();
    const float shown = hint.GetCurrentPos();
    EXPECT_NEAR(shown, 8.0f / 32.0f, 0.01f) << "fading in over 32 frames";
    // No frame runs between this tap and the check, so a restarted fade would show as a changed
    // value.
    scene_->OnTap(nullptr, 960, 300);
    EXPECT_FLOAT_EQ(hint.GetCurrentPos(), shown) << "a second tap does not restart it";
    ASSERT_GE(State().event, 0) << "the event's messages still play";

    scene_->OnLongPress(nullptr, 960, 300);
    EXPECT_EQ(scene_->GetContext(), nullptr) << "a loader took the context to skip the event";
    ASSERT_TRUE(RunUntil([&] { return Playing(); }));
    EXPECT_EQ(State().event, -1);
}

// Follows the backdrop through the pixels of two points, one inside the red band and one below it.
// The suspend count changes at once in MenuIn and MenuOut, but the wall has to outlast MenuOut
// until its fade is over, which is why it is checked again after 12 frames.
TEST_F(ADVTest, MenuBackdropIsTheScreenDimmedAndGoesWithTheMenu) {
    Start(ADV::NewGameData(0));
    ASSERT_TRUE(RunUntil([&] { return Playing(); }));
    // A red band over the top half of the front page.
    auto band = TileLayerLoader(960, 270, 9900).CreateLayer(nullptr);
    // Moved up by half its height of 270, the band's lower edge lies on the middle of the screen.
    band->GetProperty(Layer::PROP_Y)->Reset(-135);
    scene_->GetFrontLayer()->SetLayer(0, std::move(band));
    scene_->GetMessageLayer()->Close(false);
    for (int i = 0; i < 3; ++i) Frame();
    auto pixel = [&](int x, int y) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_->GetName());
        const uint32_t argb = ReadPixel(x, y);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return argb;
    };
    // The frame holds the top of the screen in its first rows.
    EXPECT_EQ(pixel(480, 40) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixel(480, 500) & 0xFFFFFF, 0x000000u);

    scene_->MenuIn();
    EXPECT_TRUE(scene_->HasWall());
    EXPECT_EQ(scene_->GetSuspendCount(), 1);
    EXPECT_FALSE(scene_->AreLayersLive());
    for (int i = 0; i < 12; ++i) Frame();
    const uint32_t top = pixel(480, 40);
    // A quarter of 255 is about 64; the tolerance of 3 leaves room for rounding.
    EXPECT_NEAR(static_cast<int>((top >> 16) & 0xFF), 64, 3) << "a quarter of the red";
    EXPECT_LE(static_cast<int>((top >> 8) & 0xFF), 2);
    EXPECT_EQ(pixel(480, 500) & 0xFFFFFF, 0x000000u);

    scene_->MenuOut();
    EXPECT_EQ(scene_->GetSuspendCount(), 0);
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_FALSE(scene_->HasWall()) << "released once faded out";
    EXPECT_EQ(pixel(480, 40) & 0xFFFFFF, 0xFF0000u);
}

// Two captures of an unchanged scene must not differ, or every later difference would be in doubt.
// The property's motion then starts without a frame being run: its present value is still 1000,
// and the signature has to give 600, where the motion ends.
TEST_F(ADVTest, ScreenSignatureNamesTheFirstPropertyWhereARebuiltScreenDiffers) {
    Start(GameData());
    const ScreenSignature live = ScreenSignature::Capture(*scene_, true);
    EXPECT_EQ(live.Diff(ScreenSignature::Capture(*scene_, true)), "");
    // A property still moving counts where it will end.
    scene_->GetFrontLayer()->GetProperty(Layer::PROP_ALPHA)->Start(600, 30, 0);
    // Diff reports its own object as live and its argument as rebuilt, so the capture with the
    // changed alpha is the one to call it on.
    EXPECT_EQ(ScreenSignature::Capture(*scene_, true).Diff(live),
              "front page property 9: live 600.000, rebuilt 1000.000");
    // Without the window, the message and the choices are left out.
    EXPECT_LT(ScreenSignature::Capture(*scene_, false).Size(), live.Size());
}

}  // namespace
}  // namespace rinto::test
