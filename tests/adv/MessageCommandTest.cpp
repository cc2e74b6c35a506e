// The message, choice, system-value, wait, tips and exit commands in a running scene: where they
// count positions, what they leave in the save data and the history, and when they finish.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "DemoSceneFixture.h"
#include "adv/StoryAutomation.h"
#include "adv/commands/AUTOSAVE.h"
#include "adv/commands/EXIT.h"
#include "adv/commands/MSGCLOSE.h"
#include "adv/commands/MSGSET.h"
#include "adv/commands/SELECT.h"
#include "adv/commands/SGET.h"
#include "adv/commands/SSET.h"
#include "adv/commands/TIPS.h"
#include "adv/commands/WAIT.h"
#include "base/BitStream.h"
#include "host/AppServices.h"
#include "message/MessageLayer.h"
#include "message/SelectLayer.h"
#include "save/AchieveData.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"
#include "script/BranchHistory.h"

namespace rinto::test {
namespace {

// The one register these tests hand to SELECT and SGET as their target, and the one Register()
// reads back.
constexpr int kRegister = 5;

// Bit i of `mask` enables item i, while `count` stays 3 whatever the mask: 0b101 offers "one" and
// "three". With a setId of 10, the "chosen before" flag of item i is 10 + i.
Scripter::ArgsSELECT Choice(int mask, int setId = -1, int recordIndex = -1) {
    Scripter::ArgsSELECT args{};
    args.setId = setId;
    args.recordIndex = recordIndex;
    args.reg = kRegister;
    args.mask = mask;
    args.prompt = "";
    args.count = 3;
    args.items[0] = "one";
    args.items[1] = "two";
    args.items[2] = "three";
    return args;
}

class MessageCommandTest : public DemoSceneFixture {
protected:
    void SetUp() override {
        DemoSceneFixture::SetUp();
        StartWaiting("");
    }
    int Register() { return Context()->GetRegs().GetValue(kRegister); }
};

// Read flag 4 is unread when the message is first built and read when the same message is built
// again after it has passed.
TEST_F(MessageCommandTest, MessageWordGivesTheReadFlagAndTheWait) {
    // The record's fields as the machine decodes the words 0x00000000 and 0x01000005.
    const Scripter::ArgsMSGSET noFlag{false, -1, "Hello"};
    const Scripter::ArgsMSGSET flagFour{true, 4, "Hello"};
    EXPECT_EQ(Play<ADV::MSGSET>(noFlag), 1) << "no wait: done once shown";
    EXPECT_TRUE(State().messageRead) << "no read flag: skip mode may pass it";

    // Build leaves the command current, so the state it sets on decoding can be checked before a
    // frame runs.
    Context()->Build<ADV::MSGSET>(scene_.get(), flagFour);
    EXPECT_FALSE(State().messageRead);
    // No tap comes and no mode is on, so a message that still waits after these frames waits for
    // the player and not for a timer.
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_NE(Current<ADV::MSGSET>(), nullptr) << "it waits for the player";
    // Auto mode stands in for the player's tap here; without it RunUntil would use up its 900
    // frames.
    scene_->SetModeBits(ADV::MODE_AUTO);
    ASSERT_TRUE(RunUntil([&] { return !Current<ADV::MSGSET>(); }, 900));
    EXPECT_TRUE(AchieveData::IsMarked(g_saveData->achieve.readFlags, 4)) << "read once passed";
    scene_->SetModeBits(0);
    Context()->Build<ADV::MSGSET>(scene_.get(), flagFour);
    EXPECT_TRUE(State().messageRead);
}

// A choice on top of a message counts once, when taken. After the window has closed it counts
// twice, when shown and when taken: from position p it goes to p + 1 on Build and to p + 2 with
// the answer.
TEST_F(MessageCommandTest, ChoiceCountsWhenShownOnlyWithoutAMessage) {
    struct Case {
        const char* name;
        bool closed;  // the window was closed before the choice
        int shown;    // positions counted when it is decoded
    };
    const Case cases[] = {{"after a message", false, 0}, {"after the window closed", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play<ADV::MSGSET>(Scripter::ArgsMSGSET{false, -1, "Hello"});
        if (c.closed) Play<ADV::MSGCLOSE>(Scripter::ArgsMSGCLOSE{true});
        StoryAutomation::Options automation;
        // The automation answers the choice, so the test needs no tap. It has to be set up before
        // the choice is built and run.
        automation.answers = {0};
        StoryAutomation::Configure(automation);
        // Read after MSGSET and MSGCLOSE, so whatever they count stays out of the difference.
        const int before = State().position;
        Context()->Build<ADV::SELECT>(scene_.get(), Choice(0b111));
        EXPECT_EQ(State().position, before + c.shown);
        ASSERT_TRUE(RunUntil([&] { return !Current<ADV::SELECT>(); }, 900));
        EXPECT_EQ(State().position, before + c.shown + 1) << "taken";
        EXPECT_EQ(g_saveData->last.position, static_cast<u32>(State().position))
            << "the last stop is the choice";
    }
}

// Three numberings meet here: the item's index goes to the register, setId plus that index selects
// the choice flag, and the cursor among the shown entries goes to the history.
TEST_F(MessageCommandTest, ChoiceShowsTheEnabledItemsAndRecordsTheOneTaken) {
    AchieveData& achieve = g_saveData->achieve;
    AchieveData::Mark(achieve.choiceFlags, 10 + 2);  // item 2 was chosen in an earlier game
    // Mask 0b101 leaves items 0 and 2, shown as entries 0 and 1. Item 2 was marked above, so the
    // "seen" bit is that of entry 1, 0b10, and not bit 2.
    auto* select = Context()->Build<ADV::SELECT>(scene_.get(), Choice(0b101, 10, 3));
    EXPECT_EQ(select->GetChoices().count, 2);
    EXPECT_EQ(select->GetChoices().attributes, 0b10u) << "the second shown entry was seen";
    SelectLayer* layer = scene_->GetSelectLayer();
    // The layer has to be waiting for input before the cursor is moved and the decision made.
    ASSERT_TRUE(RunUntil([&] { return layer->GetStatus() == SelectLayer::STATUS_WAITING; }, 900));
    EXPECT_EQ(layer->GetItems().size(), 2u);
    // Entry 1 is the second shown one, which is item 2.
    layer->SelectNewItem(1);
    layer->Decide();
    ASSERT_TRUE(RunUntil([&] { return !Current<ADV::SELECT>(); }, 900));
    EXPECT_EQ(Register(), 2) << "the item's index, not the cursor's";
    EXPECT_TRUE(AchieveData::IsMarked(achieve.choiceFlags, 12));
    // The slot is recordIndex 3. For item 2 it holds 3, one more than the item's index.
    EXPECT_EQ(AchieveData::GetValue(achieve.choiceValues, 3), 3);
    // BitStream reads through a pointer, so the history is copied into a named vector that
    // outlives the reader.
    std::vector<u8> history = Context()->GetLiveGameData().history;
    BitStream stream(&history, 0);
    EXPECT_EQ(BranchHistory(stream).ReadSelectItem(), 1) << "the cursor among the shown items";

    // Nothing enabled: passed at once, logged, nothing recorded.
    LogCapture log;
    // Taken just before the empty choice: an unchanged offset shows that it wrote no entry, so a
    // replay has none to read for it.
    const u32 offset = Context()->GetHistoryOffset();
    EXPECT_EQ(Play<ADV::SELECT>(Choice(0)), 1);
    // -1 tells "nothing chosen" from item 0, and it replaces the 2 left by the choice above.
    EXPECT_EQ(Register(), -1);
    EXPECT_EQ(Context()->GetHistoryOffset(), offset);
    EXPECT_NE(log.Text().find("without an enabled item"), std::string::npos);
}

// SSET only queues its value. SGET looks in the queue before the saved values, and a counted
// command such as AUTOSAVE moves the queue into the save data.
TEST_F(MessageCommandTest, SystemValueSetIsReadBackBeforeItIsWritten) {
    // The stored 1 differs from the 5 set next, so the checks can tell the saved value from the
    // pending one.
    g_saveData->system.SetValue(7, 1);
    // The two records differ in order: SSET takes index then value, SGET takes register then
    // index.
    RunOnce<ADV::SSET>(Scripter::ArgsSSET{7, 5});
    RunOnce<ADV::SGET>(Scripter::ArgsSGET{kRegister, 7});
    EXPECT_EQ(Register(), 5) << "the pending value";
    EXPECT_EQ(g_saveData->system.GetValue(7), 1) << "not written before a counted position";
    RunOnce<ADV::AUTOSAVE>(Scripter::ArgsAUTOSAVE{});
    EXPECT_EQ(g_saveData->system.GetValue(7), 5);
    EXPECT_TRUE(Context()->GetPendingValues().empty());

    LogCapture log;
    // A negative index queues nothing. The SGET after it still writes its register: the 5 from
    // before becomes 0.
    RunOnce<ADV::SSET>(Scripter::ArgsSSET{-3, 9});
    EXPECT_TRUE(Context()->GetPendingValues().empty());
    RunOnce<ADV::SGET>(Scripter::ArgsSGET{kRegister, -3});
    EXPECT_EQ(Register(), 0);
    EXPECT_NE(log.Text().find("SSET of a negative index"), std::string::npos);
    EXPECT_NE(log.Text().find("SGET of a negative index"), std::string::npos);
}

TEST_F(MessageCommandTest, WaitRunsItsFramesUnlessCutShort) {
    struct Case {
        const char* name;
        Scripter::ArgsWAIT args;
        int tapAt;  // frame of a tap, -1 none
        bool skipping;
        // The bounds are inclusive. A minFrames of -1 marks a wait that must outlast maxFrames,
        // for which Play returns -1.
        int minFrames, maxFrames;  // -1: still waiting after maxFrames
    };
    // The arguments are kind and frame count. A negative count waits for its magnitude, -30 for 30
    // frames. INT_MIN has no positive counterpart in int, so that row checks that the wait turns
    // out very long instead of ending at once. A tap at frame 5 ends kind 1 by frame 7, while kind
    // 0 runs its full 20.
    const Case cases[] = {
        {"a negative count", {0, -30}, -1, false, 30, 31},
        {"the least int", {0, INT_MIN}, -1, false, -1, 60},
        {"kind 1, tapped", {1, 300}, 5, false, 6, 7},
        {"kind 0, tapped", {0, 20}, 5, false, 20, 21},
        {"skipping", {0, 300}, -1, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in both directions, so a row does not depend on the one before it.
        Skipping(c.skipping);
        const int frames = Play<ADV::WAIT>(c.args, c.maxFrames, [&](int frame) {
            if (frame == c.tapAt) scene_->OnTap(nullptr, 960, 300);
        });
        if (c.minFrames < 0) {
            EXPECT_EQ(frames, -1);
            // The timer shows that the wait is still huge, not merely longer than the 60 frames
            // played.
            EXPECT_GT(scene_->GetWaitTimer(), 1e6f);
            continue;
        }
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
    }
}

TEST_F(MessageCommandTest, TipsShowTheNoticeOnlyForANewWord) {
    Mover& slide = scene_->GetTipsSlide();
    RunOnce<ADV::TIPS>(Scripter::ArgsTIPS{3});
    // The word's id is not its flag index: id 3 marks flag 6.
    EXPECT_TRUE(AchieveData::IsMarked(g_saveData->achieve.tipsFlags, 6));
    EXPECT_TRUE(slide.IsMoving());
    // Stops the first notice's slide, which would otherwise still be moving when the second TIPS
    // is checked.
    slide.Reset(0);
    RunOnce<ADV::TIPS>(Scripter::ArgsTIPS{3});
    EXPECT_FALSE(slide.IsMoving()) << "met before";
    LogCapture log;
    RunOnce<ADV::TIPS>(Scripter::ArgsTIPS{-2});
    EXPECT_FALSE(slide.IsMoving());
    EXPECT_NE(log.Text().find("TIPS of a negative id"), std::string::npos);
}

// Building EXIT marks the state as exiting. The first frame then clears the modes and starts
// closing the window, and the save and the quit come after the wait.
TEST_F(MessageCommandTest, ExitClosesTheWindowWaitsSavesAndLeaves) {
    Play<ADV::MSGSET>(Scripter::ArgsMSGSET{false, -1, "Bye"});
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_TRUE(scene_->GetMessageLayer()->IsShowing());
    // Turned on so that the zero mode bits after the first frame are EXIT's doing.
    scene_->SetModeBits(ADV::MODE_AUTO);
    StoryAutomation::Options automation;
    automation.quitAfterStory = true;
    StoryAutomation::Configure(automation);
    int quitAt = -1;
    int frame = 0;
    // The handler holds references to `quitAt` and `frame`, so it must not be called after this
    // test returns. It stores the number of the frame being played, which also ends the loop
    // below.
    StoryAutomation::SetQuitHandler([&](int status) {
        EXPECT_EQ(status, 0);
        quitAt = frame;
    });
    Context()->Build<ADV::EXIT>(scene_.get(), Scripter::ArgsEXIT{false, 0});
    EXPECT_TRUE(State().exiting);
    for (frame = 1; frame <= 600 && quitAt < 0; ++frame) {
        Frame();
        if (frame == 1) {
            EXPECT_TRUE(scene_->IsExiting());
            EXPECT_EQ(scene_->GetModeBits(), 0);
            EXPECT_NE(scene_->GetMessageLayer()->GetStatus() & MessageLayer::STATUS_CLOSING, 0);
        }
    }
    EXPECT_GE(quitAt, 30) << "the window closes and 30 frames pass first";
    EXPECT_LT(quitAt, 600);
    EXPECT_NE(Current<ADV::EXIT>(), nullptr) << "the story stays at its end until the scene goes";
    // Loaded back from disk into a fresh object, so the result does not rest on g_saveData in
    // memory.
    SaveData saved;
    EXPECT_EQ(SaveFile::Load(host::AppServices::DocumentDir().value_or(""), saved), SaveFile::RESULT_OK);
}

}  // namespace
}  // namespace rinto::test
