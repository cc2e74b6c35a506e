// The decode half of the story commands on a bare game state: the layer commands' ids and slots,
// the records of both pages, what a wipe commits, the save information, and the records the
// state cannot hold. No scene, no GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "adv/GameState.h"
#include "adv/StoryDecoder.h"
#include "layers/Layer.h"
#include "script/ScriptTestUtil.h"

namespace rinto::test {
namespace {

using GameState = ADV::GameState;
using Targets = LayerTargets;

constexpr int kFront = LayerTargets::PAGE_FRONT;
constexpr int kBack = LayerTargets::PAGE_BACK;

// Every decode call takes a hooks object. This one ignores the position callback and reports every
// message as unread and every choice as unseen, so results come from state_ and the record alone.
class Hooks : public StoryDecoder::Hooks {
public:
    void OnCountPosition() override {}
    bool IsMessageRead(int) const override { return false; }
    bool IsChoiceSeen(int) const override { return false; }
};

// Each helper builds one command record, decodes it into the shared state_ and returns the
// decoder's output. Calls inside one test therefore build on each other, and their order matters.
// gtest makes a new fixture for each test, so nothing carries over between tests.
class StoryDecoderTest : public ::testing::Test {
protected:
    // Flag value 1 asks for keep. What the decoder grants comes back through keep and is stored in
    // keepMask_, so a test can tell a request that was honoured (1) from one that was turned down
    // (0).
    Targets Load(int target, int type, int flags = 0, int param = 0) {
        Targets targets;
        u32 keep = 0;
        StoryDecoder::Decode(state_, hooks_, Scripter::ArgsLAYERLOAD{target, type, flags, {param}}, targets,
                             keep);
        keepMask_ = keep;
        return targets;
    }
    Targets Unload(int target) {
        Targets targets;
        StoryDecoder::Decode(state_, hooks_, Scripter::ArgsLAYERUNLOAD{target, 0}, targets);
        return targets;
    }
    // values_ receives the resulting value of each target, in the order of the returned channels.
    // It is a member and outlives the call, so read only the first count entries.
    Targets Ctrl(int target, int property, int value, int flags = 0) {
        Targets targets;
        StoryDecoder::Decode(state_, hooks_, Scripter::ArgsLAYERCTRL{target, property, {value, 0, flags}},
                             targets, values_);
        return targets;
    }
    // The returned targets are the layers that got a copy. copied_ reports separately whether the
    // page's property group was copied, which matters for target -2.
    Targets Back(int target) {
        Targets targets;
        bool copied = false;
        StoryDecoder::Decode(state_, hooks_, Scripter::ArgsLAYERBACK{target}, targets, copied);
        copied_ = copied;
        return targets;
    }
    StoryDecoder::Commit Wipe() {
        StoryDecoder::Commit commit;
        StoryDecoder::Decode(state_, hooks_, Scripter::ArgsWIPE{}, commit);
        return commit;
    }
    void Select(int low, int high) {
        StoryDecoder::Decode(state_, hooks_, Scripter::ArgsLAYERSELECT{low, high});
    }
    // Find gives -1 for an id without a slot, so call this only for ids known to have one. The
    // reference follows the slot and not the id: after an unload or a swap it may describe another
    // layer.
    const GameState::LayerSlot& SlotOf(int id) { return state_.slots[state_.allocator.Find(id)]; }

    GameState state_;
    Hooks hooks_;
    u32 keepMask_ = 0;
    int values_[Targets::kMax] = {};
    bool copied_ = false;
};

TEST_F(StoryDecoderTest, SelectionIsClampedToTheLayerIdsLowFirst) {
    struct Case {
        int low, high;
        int wantLow, wantHigh;
    };
    // Both ends are clamped to 0..1023 and then come out in ascending order. For {1024, -1} the
    // ends become 1023 and 0, stored as 0 and 1023.
    const Case cases[] = {
        {900, 5, 5, 900}, {-3, 2000, 0, 1023}, {7, 7, 7, 7}, {1024, -1, 0, 1023}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ", " + std::to_string(c.high));
        Select(c.low, c.high);
        EXPECT_EQ(state_.selectionLow, c.wantLow);
        EXPECT_EQ(state_.selectionHigh, c.wantHigh);
    }
}

TEST_F(StoryDecoderTest, LoadDescribesTheLayerInItsPagesRecord) {
    Targets targets = Load(7, 2, 0, 3);
    ASSERT_EQ(targets.count, 1);
    EXPECT_EQ(targets.channels[0].id, 7);
    EXPECT_EQ(targets.channels[0].page, kFront);
    // The reference is taken once and read again after the reloads below, which relies on a reload
    // leaving id 7 in the slot it has.
    const GameState::LayerSlot& slot = SlotOf(7);
    EXPECT_EQ(slot.front.type, 2);
    EXPECT_EQ(slot.front.params[0], 3);
    EXPECT_EQ(slot.front.layerId, 7);
    EXPECT_FALSE(slot.backUsed);

    // Keep over a loaded record: the properties stay (a changed expression keeps its place).
    Ctrl(7, Layer::PROP_X, 120);
    Load(7, 3, 1, 4);
    EXPECT_EQ(keepMask_, 1u);
    EXPECT_EQ(slot.front.type, 3);
    EXPECT_EQ(slot.front.properties[Layer::PROP_X], 120);
    // Without keep they go back to the defaults.
    Load(7, 3);
    EXPECT_EQ(keepMask_, 0u);
    EXPECT_EQ(slot.front.properties[Layer::PROP_X], 0);

    // Keep over an empty record is a plain load: defaults and the id as sub-z.
    Load(8, -1);
    // A value other than the default is needed here. If keep were wrongly honoured for the empty
    // record, the 55 would survive the next load.
    Ctrl(8, Layer::PROP_Y, 55);
    Load(8, 1, 1);
    EXPECT_EQ(keepMask_, 0u) << "the record was empty";
    EXPECT_EQ(SlotOf(8).front.properties[Layer::PROP_Y], 0);
    EXPECT_EQ(SlotOf(8).front.layerId, 8);
}

TEST_F(StoryDecoderTest, LoadOnTheBackPageGivesTheBackPageItsOwnRecord) {
    Load(3, 2);
    Wipe();
    // From here on, commands for id 3 address the back page. The front record must keep x at 0 and
    // param 0 through everything that follows.
    Back(3);
    Ctrl(3, Layer::PROP_X, 40);  // moves the copy
    const GameState::LayerSlot& slot = SlotOf(3);
    // backUsed says that the back page holds a record for this slot. backOwn says that a load or
    // an unload gave it content of its own; moving a copy does not set it.
    ASSERT_TRUE(slot.backUsed);
    EXPECT_FALSE(slot.backOwn) << "a copy of the front";
    EXPECT_EQ(slot.back.properties[Layer::PROP_X], 40);
    EXPECT_EQ(slot.front.properties[Layer::PROP_X], 0);

    Load(3, 2, 1, 9);  // keep: from the copy
    EXPECT_TRUE(slot.backOwn);
    EXPECT_EQ(slot.back.params[0], 9);
    EXPECT_EQ(slot.back.properties[Layer::PROP_X], 40);
    EXPECT_EQ(slot.front.params[0], 0) << "the front shows what it showed";

    // A back page that held nothing starts from an empty record, whatever an earlier wipe left.
    Back(4);  // not loaded yet: the id will address the back page
    Load(4, 1, 1);
    EXPECT_EQ(keepMask_, 0u);
    EXPECT_TRUE(SlotOf(4).backOwn);
    // The load went to the back page only, so the front record stays empty (type -1) until a wipe.
    EXPECT_EQ(SlotOf(4).front.type, -1);
}

TEST_F(StoryDecoderTest, AllocationFailureIsLoggedOnceForEachIdItSkips) {
    // Ids 0 to 30 take 31 slots and leave exactly one free for the five selected ids.
    for (int id = 0; id < 31; ++id) Load(id, 0);
    Select(100, 104);
    LogCapture log;
    const Targets targets = Load(StoryDecoder::TARGET_SELECTED, 0);
    ASSERT_EQ(targets.count, 1) << "one slot was left";
    EXPECT_EQ(targets.channels[0].id, 100);
    // Id 100 takes the last slot, and 101 to 104 fail with one line each, which makes 4. The
    // captured lines include their newline, so the expected text needs it too.
    EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(), "layerbank allocation failed.\n"), 4);
    EXPECT_EQ(state_.allocator.Find(101), -1);
    // An id that has a slot keeps it when the bank is full.
    EXPECT_EQ(Load(5, 1).count, 1);
}

TEST_F(StoryDecoderTest, UnloadOfAFrontIdFreesItsSlotAtOnce) {
    Load(1, 2);
    Load(2, 2);
    // The slot number must be read before the unload, because afterwards Find returns -1 for the
    // id.
    const int slot = state_.allocator.Find(1);
    const Targets gone = Unload(1);
    ASSERT_EQ(gone.count, 1);
    EXPECT_EQ(gone.channels[0].slot, slot);
    EXPECT_EQ(state_.allocator.Find(1), -1);
    EXPECT_EQ(state_.slots[slot].front.type, -1);
    // Later in the same frame the same id (or another) gets the slot again.
    const Targets again = Load(1, 3);
    ASSERT_EQ(again.count, 1);
    EXPECT_EQ(again.channels[0].slot, slot);
    EXPECT_EQ(state_.slots[slot].front.type, 3);

    // On the back page the id stays until the wipe, which then frees it.
    Back(2);
    Unload(2);
    const int slot2 = state_.allocator.Find(2);
    ASSERT_GE(slot2, 0);
    EXPECT_TRUE(state_.slots[slot2].backUsed && state_.slots[slot2].backOwn);
    EXPECT_EQ(state_.slots[slot2].back.type, -1);
    EXPECT_EQ(state_.slots[slot2].front.type, 2);
    const StoryDecoder::Commit commit = Wipe();
    // The mask is indexed by slot number and not by layer id.
    EXPECT_EQ(commit.changedSlots, 1u << slot2);
    EXPECT_EQ(state_.allocator.Find(2), -1);
    // The empty back record replaced the front one, which still had type 2 before the wipe.
    EXPECT_EQ(state_.slots[slot2].front.type, -1);
}

// The cases run in order on one state, and each add starts from what an earlier case stored. Id 9
// goes 100, then 100 + 25 = 125, then 125 - 50 = 75. Reordering the rows changes the expected
// values.
TEST_F(StoryDecoderTest, ControlStoresOrAddsTheValue) {
    Load(9, 1);
    Load(10, 1);
    Select(9, 10);
    struct Case {
        int target;
        int value;
        int flags;
        int want;  // stored afterwards
    };
    // Flag 0x80 adds to the stored value instead of replacing it, and the other bits in the third
    // row leave the sum alone. Targets -1, -2 and -3 have properties of their own, so these rows
    // do not move layers 9 and 10.
    const Case cases[] = {
        {9, 100, 0, 100},   {9, 25, 0x80, 125}, {9, -50, 0x80 | 0x100 | 3, 75}, {-1, 30, 0, 30},
        {-1, 12, 0x80, 42}, {-2, 500, 0, 500},  {-3, 800, 0x80, 1800},  // the window's alpha starts at 1000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("target " + std::to_string(c.target) + " value " + std::to_string(c.value));
        // Alpha is used for -3 because its default is not zero: 1000 + 800 = 1800 shows that the
        // add starts from the default and that the sum is not capped at 1000.
        const int property = c.target == -3 ? Layer::PROP_ALPHA : Layer::PROP_X;
        const Targets targets = Ctrl(c.target, property, c.value, c.flags);
        EXPECT_EQ((*StoryDecoder::GetProperties(state_, targets, 0))[property], c.want);
        EXPECT_EQ(values_[0], c.want);
    }
    // Each selected layer adds to its own value.
    const Targets both = Ctrl(StoryDecoder::TARGET_SELECTED, Layer::PROP_X, 10, 0x80);
    ASSERT_EQ(both.count, 2);
    // Layer 9 still has 75 from the third case, so it reaches 85. Layer 10 was never moved and
    // goes from 0 to 10.
    EXPECT_EQ(values_[0], 85);
    EXPECT_EQ(values_[1], 10);
}

TEST_F(StoryDecoderTest, RecordsTheStateCannotHoldAreRefusedWithALogLine) {
    // Id 1 must be a valid target, so that the cases using it are refused for their property or
    // their second id.
    Load(1, 1);
    struct Case {
        const char* name;
        std::function<void()> decode;
    };
    const Case cases[] = {
        {"LAYERCTRL of target 1024", [this] { Ctrl(1024, 0, 5); }},
        {"LAYERCTRL of property 60", [this] { Ctrl(1, 60, 5); }},
        {"LAYERCTRL of property -1", [this] { Ctrl(-1, -1, 5); }},
        {"LAYERLOAD of id 5000", [this] { Load(5000, 1); }},
        {"LAYERUNLOAD of target -5", [this] { Unload(-5); }},
        {"LAYERBACK of id 1024", [this] { Back(1024); }},
        {"LAYERSWAP with id 2000",
         [this] {
             Targets targets;
             // Only the second id is out of range. A swap that touched id 1 before checking it
             // would show up in the state comparison.
             StoryDecoder::Decode(state_, hooks_, Scripter::ArgsLAYERSWAP{1, 2000}, targets);
         }},
        {"LAYERINIT of target 1100",
         [this] {
             Targets targets;
             StoryDecoder::Decode(state_, hooks_, Scripter::ArgsLAYERINIT{1100}, targets);
         }},
        {"LAYERWAIT of property 99 only",
         [this] {
             Targets targets;
             StoryDecoder::Properties properties;
             StoryDecoder::Decode(state_, hooks_, Scripter::ArgsLAYERWAIT{1, 1, {99}}, targets, properties);
             // The refused property is left out of the list, which therefore comes out empty.
             EXPECT_EQ(properties.count, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState before;
        // The copy is made byte by byte because memcmp also compares padding, which an ordinary
        // assignment need not carry over. It works only while GameState owns nothing that its
        // destructor would release, since both objects are destroyed.
        std::memcpy(static_cast<void*>(&before), &state_, sizeof state_);
        LogCapture log;
        c.decode();
        EXPECT_EQ(std::memcmp(&before, &state_, sizeof state_), 0) << "the state is unchanged";
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

TEST_F(StoryDecoderTest, BackCopiesAnIdOnceAndThePageGroupOnce) {
    Load(5, 2);
    Ctrl(5, Layer::PROP_Y, 30);
    Targets targets = Back(5);
    ASSERT_EQ(targets.count, 1);
    EXPECT_EQ(targets.channels[0].page, kBack);
    EXPECT_EQ(SlotOf(5).back.properties[Layer::PROP_Y], 30);
    EXPECT_EQ(state_.pageOfId[5], kBack);
    EXPECT_EQ(Back(5).count, 0) << "already on the back page: no second copy";

    Ctrl(-2, Layer::PROP_COLOR_R, 1500);  // the front group, page select is off
    Back(-2);
    EXPECT_TRUE(copied_);
    EXPECT_TRUE(state_.pageSelect);
    EXPECT_EQ(state_.backProperties[Layer::PROP_COLOR_R], 1500);
    // This moves the back group away from the front's 1500. If the second Back copied again, the
    // 700 would be lost.
    Ctrl(-2, Layer::PROP_COLOR_R, 700);
    Back(-2);
    EXPECT_FALSE(copied_) << "already selected: the back page keeps its own";
    EXPECT_EQ(state_.backProperties[Layer::PROP_COLOR_R], 700);
    EXPECT_EQ(state_.frontProperties[Layer::PROP_COLOR_R], 1500);

    // The selection: only ids on the front page get a copy; every id of the range turns to back.
    Load(6, 2);
    Select(4, 8);
    targets = Back(StoryDecoder::TARGET_SELECTED);
    // The range covers 4 to 8. Id 5 is already on the back page and 4, 7 and 8 have no slot, so
    // only id 6 is copied.
    ASSERT_EQ(targets.count, 1);
    EXPECT_EQ(targets.channels[0].id, 6);
    EXPECT_EQ(state_.pageOfId[8], kBack) << "not loaded, but a load will address the back page";
}

TEST_F(StoryDecoderTest, SwapExchangesSlotsPagesAndDrawingOrder) {
    Load(1, 2);
    Load(2, 3);
    Back(2);
    const int slot1 = state_.allocator.Find(1);
    const int slot2 = state_.allocator.Find(2);
    Targets targets;
    StoryDecoder::Decode(state_, hooks_, Scripter::ArgsLAYERSWAP{1, 2}, targets);
    EXPECT_EQ(state_.allocator.Find(1), slot2);
    EXPECT_EQ(state_.allocator.Find(2), slot1);
    EXPECT_EQ(state_.pageOfId[1], kBack);
    EXPECT_EQ(state_.pageOfId[2], kFront);
    // layerId must follow the id into its new slot, in the front and the back record alike,
    // because it decides the drawing order.
    EXPECT_EQ(state_.slots[slot2].front.layerId, 1);
    EXPECT_EQ(state_.slots[slot2].back.layerId, 1);
    EXPECT_EQ(state_.slots[slot1].front.layerId, 2);
    ASSERT_EQ(targets.count, 2);

    // With an id that has no slot, the slot moves over.
    StoryDecoder::Decode(state_, hooks_, Scripter::ArgsLAYERSWAP{2, 50}, targets);
    EXPECT_EQ(state_.allocator.Find(2), -1);
    EXPECT_EQ(state_.allocator.Find(50), slot1);
    // The same targets object held two entries before this call, so the decoder starts the list
    // afresh instead of appending.
    ASSERT_EQ(targets.count, 1);
    EXPECT_EQ(targets.channels[0].id, 50);
}

TEST_F(StoryDecoderTest, WipeCommitsTheBackPageAndLeavesItEmpty) {
    Load(1, 2, 0, 1);  // stays as it is
    Load(2, 2, 0, 2);
    Back(2);
    Load(2, 2, 0, 5);  // a new picture on the back page
    // Turning id 3 to the back page before it is loaded is what makes the next load leave the
    // front untouched.
    Back(3);
    Load(3, 1);  // new on the back page only
    Back(-2);
    Ctrl(-2, Layer::PROP_ALPHA, 400);
    const StoryDecoder::Commit commit = Wipe();
    const int slot1 = state_.allocator.Find(1);
    const int slot2 = state_.allocator.Find(2);
    const int slot3 = state_.allocator.Find(3);
    // Slot 1 had nothing prepared on the back page, so its bit stays clear although the layer is
    // shown.
    EXPECT_EQ(commit.changedSlots, (1u << slot2) | (1u << slot3));
    EXPECT_TRUE(commit.properties);
    EXPECT_EQ(state_.slots[slot1].front.params[0], 1);
    EXPECT_EQ(state_.slots[slot2].front.params[0], 5);
    EXPECT_EQ(state_.slots[slot3].front.type, 1);
    for (const GameState::LayerSlot& slot : state_.slots) EXPECT_FALSE(slot.backUsed || slot.backOwn);
    EXPECT_TRUE(
        std::all_of(std::begin(state_.pageOfId), std::end(state_.pageOfId), [](u8 p) { return p == 0; }));
    EXPECT_FALSE(state_.pageSelect);
    EXPECT_EQ(state_.frontProperties[Layer::PROP_ALPHA], 400);
    EXPECT_EQ(state_.backProperties[Layer::PROP_ALPHA], 400) << "the new back page copies the new front";
    EXPECT_EQ(Wipe().changedSlots, 0u) << "nothing prepared: nothing changes";
}

TEST_F(StoryDecoderTest, SaveInformationBecomesCurrentAtTheChapterStart) {
    const char* const first = "first";
    const char* const second = "second";
    StoryDecoder::Decode(state_, hooks_, Scripter::ArgsSAVEINFO{0, first});
    StoryDecoder::Decode(state_, hooks_, Scripter::ArgsSAVEINFO{1, second});
    // SAVEINFO fills only the pending text. AUTOSAVE makes it current and also advances the
    // position to 1.
    EXPECT_STREQ(state_.saveInfo[0].current, "");
    StoryDecoder::Decode(state_, hooks_, Scripter::ArgsAUTOSAVE{});
    EXPECT_EQ(state_.position, 1);
    // On char pointers EXPECT_EQ compares addresses, so this checks that the state holds the very
    // pointer from the record. The text must outlive the state.
    EXPECT_EQ(state_.saveInfo[0].current, first);
    EXPECT_EQ(state_.saveInfo[1].current, second);
    // Only slots 0 and 1 exist. A refused slot logs one line and leaves both pending texts alone.
    for (const int slot : {2, -1}) {
        SCOPED_TRACE(slot);
        LogCapture log;
        StoryDecoder::Decode(state_, hooks_, Scripter::ArgsSAVEINFO{slot, "refused"});
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(state_.saveInfo[0].pending, first);
        EXPECT_EQ(state_.saveInfo[1].pending, second);
    }
}

TEST_F(StoryDecoderTest, RelativeMoveReplayedTwiceFromOneSnapshotStoresTheSameValue) {
    // The layer starts at x 0 and moves by 100 twice with the add flag 0x80, so at the third
    // message the stored x is 200.
    const std::unique_ptr<Script> script = CompileStory(R"(
LAYERLOAD target=4 type=1 params=[10, 10, 9999]
MSGSET text="一" wait=true
LAYERCTRL target=4 property=0 params=[100, 30, 0x80]
MSGSET text="二" wait=true
LAYERCTRL target=4 property=0 params=[100, 30, 0x80]
MSGSET text="三" wait=true
exit
)");
    ASSERT_TRUE(script);
    StoryRunner runner(*script);
    GameData data;
    data.used = true;
    data.position = 3;
    const std::unique_ptr<ADV::Context> context = runner.Load(data);
    // With a single snapshot, both replays below must start from the same one.
    ASSERT_EQ(context->GetSnapShots().size(), 1u);
    auto storedX = [](const ADV::Context& c) {
        const GameState& state = c.GetState();
        return state.slots[state.allocator.Find(4)].front.properties[Layer::PROP_X];
    };
    EXPECT_EQ(storedX(*context), 200);
    for (int replay = 0; replay < 2; ++replay) {
        SCOPED_TRACE("replay " + std::to_string(replay));
        // Each round gets a new context from the jump. If a replay altered the snapshot, the
        // second round would start from a layer already moved and end above 200.
        std::unique_ptr<ADV::Context> again = context->Jump(3);
        StoryRunner::Replay(again);
        EXPECT_EQ(again->GetState().position, 3);
        EXPECT_EQ(storedX(*again), 200);
    }
}

}  // namespace
}  // namespace rinto::test
