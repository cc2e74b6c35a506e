/*
 * Drives a SelectLayer frame by frame and checks how choices are laid out, drawn, picked and
 * cleared away. The tests follow one path: Start builds the plates, repeated updates take the
 * status from APPEARING to WAITING, a tap or a key decides and turns it to LEAVING, and further
 * updates empty the list. An item's place in the list is its row on screen, while its index is the
 * place of the choice in the vector given to Start. Save data and run seed live outside the layer,
 * so tests that depend on them set them before starting the choices.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/RunSeed.h"
#include "message/MessageFixture.h"
#include "message/SelectLayer.h"

namespace rinto::test {
namespace {

// Entry i is the colour of the plate for ending mark i, with 0 for no mark. The four differ enough
// for one sampled pixel to tell which plate was drawn.
constexpr uint32_t kPlateColors[4] = {0xFFB0B0B0, 0xFFC03030, 0xFF30C030, 0xFF3030C0};

class SelectLayerTest : public MessageFixture {
protected:
    // The layer is made after the base fixture is up and, in TearDown, dropped before the base
    // goes down, so it never outlives what the base prepared.
    void SetUp() override {
        MessageFixture::SetUp();
        layer_ = std::make_unique<SelectLayer>(nullptr);
    }
    void TearDown() override {
        layer_.reset();
        MessageFixture::TearDown();
    }

    void Run(int frames = 1) {
        for (int i = 0; i < frames; ++i) layer_->Update(1.0f);
    }
    // Starts the choices and lets them slide in; the frames that took.
    int Show(const std::vector<std::string>& choices, unsigned flags = 0) {
        layer_->Start(choices, flags);
        int frames = 0;
        // The bound of 200 turns choices that never settle into a failed expectation instead of an
        // endless loop. An empty list goes straight to IDLE and fails it too, so callers need at
        // least one choice.
        while (layer_->GetStatus() == SelectLayer::STATUS_APPEARING && frames < 200) {
            Run();
            ++frames;
        }
        EXPECT_EQ(layer_->GetStatus(), SelectLayer::STATUS_WAITING);
        return frames;
    }
    // Searches by the choice's own index, not by row, since a shuffle separates the two.
    // ADD_FAILURE does not leave the function, so a miss still has to return some item and the
    // list must not be empty.
    const SelectLayer::Item& ItemOf(int index) const {
        for (const auto& item : layer_->GetItems()) {
            if (item->index == index) return *item;
        }
        ADD_FAILURE() << "no item " << index;
        return *layer_->GetItems().front();
    }
    // Truncated to a whole pixel for the touch calls: a plate from 261.6 with a height of 92 gives
    // 307.
    static int Middle(const SelectLayer::Item& item) { return static_cast<int>(item.top + item.height / 2); }
    // A key that goes down counts as held in the same frame, so the pressed bits are merged into
    // the held ones.
    static Pad::KeyData Keys(uint32_t pressed, uint32_t held = 0) {
        Pad::KeyData keys{};
        keys.bits[Pad::KEYS_PRESSED] = pressed;
        keys.bits[Pad::KEYS_HELD] = held | pressed;
        return keys;
    }
    // The plate sprite's four plates in flat colours, top to bottom.
    void LoadPlates() {
        tool::TXAWriter::Sprite plates{"select", 8, 16, {}};
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Four rows to a plate: rows 0 to 3 take colour 0, rows 4 to 7 colour 1. The
                // constants are ARGB while the sprite takes its bytes in RGBA order, hence the
                // shifts.
                const uint32_t c = kPlateColors[y / 4];
                plates.rgba.insert(plates.rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
            }
        }
        LoadAtlas({plates});
    }

    std::unique_ptr<SelectLayer> layer_;
};

TEST_F(SelectLayerTest, ShowsAtMostTwelveChoices) {
    std::vector<std::string> choices;
    // One choice over the limit: A12 is dropped, which leaves 11 as the last index.
    for (int i = 0; i < 13; ++i) choices.push_back("A" + std::to_string(i));
    Show(choices);
    ASSERT_EQ(layer_->GetItems().size(), 12u);
    EXPECT_EQ(layer_->GetItems().back()->index, 11);
    EXPECT_EQ(LogCount("13 choices"), 1u) << LogText();
}

TEST_F(SelectLayerTest, EndingMarksAndTheirGap) {
    // Marks show only once value 0 of the system data is set, but the wide gap depends on the
    // choices alone, so the last case has 60 without a visible mark. A second '#' in the third
    // case does not disturb the mark before it.
    struct Case {
        const char* name;
        int endingSeen;
        std::vector<std::string> choices;
        std::vector<int> marks;
        float gap;
    } cases[] = {
        {"no marks", 1, {"A", "B"}, {0, 0}, 24},
        {"bad ending, endings seen", 1, {"A#ed=bad", "B"}, {3, 0}, 60},
        {"all three", 1, {"A#ed=gendai", "B#ed=morevi", "C#ed=bad#more"}, {1, 2, 3}, 60},
        {"no ending seen yet: no marks, the gap stays", 0, {"A#ed=bad", "B"}, {0, 0}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The save data is global and outlives a case; without the reset the last case, which sets
        // nothing, would still see the ending set by the one before.
        g_saveData->system.Reset();
        if (c.endingSeen) g_saveData->system.SetValue(0, c.endingSeen);
        Show(c.choices);
        const auto& items = layer_->GetItems();
        ASSERT_EQ(items.size(), c.marks.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->mark, c.marks[i]) << i;
            EXPECT_EQ(items[i]->text.GetChars().size(), 1u) << "only the text before '#'";
            EXPECT_FLOAT_EQ(items[i]->height, 52 + 40);
        }
        EXPECT_FLOAT_EQ(items[1]->top - (items[0]->top + items[0]->height), c.gap);
        // The stack sits at 30 % of the free height.
        const float total = items.back()->top + items.back()->height - items[0]->top;
        // In the first case the total is 92 + 24 + 92 = 208, so the top is 872 * 0.3 = 261.6; with
        // two plates and a gap of 60 it is 836 * 0.3 = 250.8.
        EXPECT_FLOAT_EQ(items[0]->top, (1080 - total) * 0.3f);
    }
}

TEST_F(SelectLayerTest, DrawsEachPlateWithItsMarkAndText) {
    LoadPlates();
    // Without a seen ending the marks would stay 0 and the four plates would share the first
    // colour. With it, choice i carries mark i, so the loop index also picks the expected colour.
    g_saveData->system.SetValue(0, 1);
    Show({"A", "B#ed=gendai", "C#ed=morevi", "D#ed=bad"});
    Render(*layer_);
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        const SelectLayer::Item& item = ItemOf(index);
        // x = 560 lies on the plate, which begins at 456, but well left of the centred letter.
        const uint32_t plate = CanvasPixel(560, static_cast<float>(Middle(item)));
        EXPECT_TRUE(Near(plate, kPlateColors[index])) << Hex(plate);
        // One glyph of 31 pixels, centred with its advance of 52.
        const uint32_t text = CanvasPixel(960 - 10.4f, item.top + item.height / 2);
        // The advance box begins at 960 - 26 = 934 and the middle of the glyph lies about 15.6
        // further on, at 949.6, so the sample is taken left of the plate's centre.
        EXPECT_TRUE(Near(text, SelectLayer::kTextColor)) << Hex(text);
    }
    // Four plates and three gaps of 60 take 548 pixels and begin at 159.6, so row 10 is bare
    // background.
    EXPECT_TRUE(Near(CanvasPixel(960, 10), 0xFF000000));
}

TEST_F(SelectLayerTest, ShuffledChoicesStillReportTheirOwnIndex) {
    std::set<std::vector<int>> orders;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<int> order[2];
        for (int run = 0; run < 2; ++run) {
            // Seed and layer are both renewed for each run, so a difference between the two orders
            // could not come from state the first run left in the layer.
            RunSeed::Set(seed);
            layer_ = std::make_unique<SelectLayer>(nullptr);
            Show({"A", "B", "C", "D", "E"}, SelectLayer::FLAG_SHUFFLE);
            for (const auto& item : layer_->GetItems()) order[run].push_back(item->index);
        }
        EXPECT_EQ(order[0], order[1]) << "one seed, one order";
        orders.insert(order[0]);
        // The row of "C" changes with the seed. A tap on wherever it now stands must report 2, its
        // place in the call, and not its row.
        const SelectLayer::Item& c = ItemOf(2);
        EXPECT_EQ(c.text.GetChars().size(), 1u);
        EXPECT_TRUE(layer_->Tap(960, Middle(c)));
        EXPECT_EQ(layer_->GetCursorPos(), 2);
        EXPECT_EQ(layer_->GetStatus(), SelectLayer::STATUS_LEAVING);
    }
    EXPECT_GT(orders.size(), 3u) << "the seeds give different orders";
}

TEST_F(SelectLayerTest, TapsBesideThePlatesAreTakenAndChooseNothing) {
    Show({"A", "B", "C"});
    const auto& items = layer_->GetItems();
    // Ten pixels into the gap of 24: the first plate ends at 318.8 and the second begins at 342.8,
    // so this gives 328.
    const int gapY = static_cast<int>(items[0]->top + items[0]->height + 10);
    struct Case {
        const char* name;
        int x, y;
    } cases[] = {
        {"left of the plates", 455, Middle(*items[0])},
        {"right of the plates", 1464, Middle(*items[0])},
        {"between two plates", 960, gapY},
        {"above the first", 960, static_cast<int>(items[0]->top) - 1},
        {"below the last", 960, static_cast<int>(items[2]->top + items[2]->height) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layer_->GetTouchItem(c.x, c.y), -1);
        // Returning true on a miss keeps the touch from going on to others while the choices wait.
        EXPECT_TRUE(layer_->ShowPress(c.x, c.y));
        EXPECT_TRUE(layer_->Tap(c.x, c.y));
        EXPECT_EQ(layer_->GetStatus(), SelectLayer::STATUS_WAITING);
        EXPECT_EQ(layer_->GetCursorPos(), -1);
    }
    // A plate covers x from 456 to 1463, 504 pixels to each side of 960. These two hits use the
    // outermost columns, one pixel inside the misses above.
    EXPECT_EQ(layer_->GetTouchItem(456, Middle(*items[1])), 1);
    EXPECT_TRUE(layer_->Tap(1463, Middle(*items[1])));
    EXPECT_EQ(layer_->GetCursorPos(), 1);
    EXPECT_EQ(layer_->GetStatus(), SelectLayer::STATUS_LEAVING);
}

TEST_F(SelectLayerTest, TouchesBeforeThePlatesSettleAreTakenAndChooseNothing) {
    EXPECT_FALSE(layer_->Tap(960, 540)) << "an idle layer leaves the tap to others";
    layer_->Start({"A", "B"}, 0);
    // Two plates need about 4 + 15 + 1 = 20 frames to settle, so after three they are still
    // sliding.
    Run(3);
    const int y = Middle(*layer_->GetItems()[0]);
    EXPECT_TRUE(layer_->ShowPress(960, y));
    EXPECT_TRUE(layer_->Tap(960, y));
    EXPECT_EQ(layer_->GetCursorPos(), -1);
    EXPECT_EQ(layer_->GetStatus(), SelectLayer::STATUS_APPEARING);
    layer_->Suspend(true);
    // 23 frames have now passed, enough for a layer that is not suspended to be waiting and to
    // accept the tap below as a choice.
    Run(20);
    EXPECT_TRUE(layer_->IsSuspending());
    EXPECT_TRUE(layer_->Tap(960, y));
    EXPECT_EQ(layer_->GetCursorPos(), -1);
}

TEST_F(SelectLayerTest, KeysMoveTheCursorAndDecide) {
    Show({"A", "B", "C"});
    EXPECT_FALSE(layer_->PadUI(Keys(Pad::KEY_LEFT))) << "not a key of the choices";
    EXPECT_TRUE(layer_->PadUI(Keys(Pad::KEY_DECIDE)));
    EXPECT_EQ(layer_->GetStatus(), SelectLayer::STATUS_WAITING) << "nothing pointed, nothing chosen";
    // Each step starts from the cursor the one before left, so their order matters. DOWN goes from
    // -1 to 0 and wraps from 2 to 0; UP wraps from 0 to 2. HOME with SKIP held leaves the cursor
    // at 2 instead of giving 0. When UP and DECIDE come together the move wins, from 2 to 1, and
    // nothing is decided.
    struct Step {
        uint32_t pressed;
        uint32_t held;
        int cursor;
    } steps[] = {
        {Pad::KEY_DOWN, 0, 0},
        {Pad::KEY_DOWN, 0, 1},
        {Pad::KEY_DOWN, 0, 2},
        {Pad::KEY_DOWN, 0, 0},
        {Pad::KEY_UP, 0, 2},
        {Pad::KEY_UP, 0, 1},
        {Pad::KEY_HOME, 0, 0},
        {Pad::KEY_END, 0, 2},
        {Pad::KEY_HOME, Pad::KEY_SKIP, 2},
        {Pad::KEY_UP | Pad::KEY_DECIDE, 0, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pressed);
        EXPECT_TRUE(layer_->PadUI(Keys(step.pressed, step.held)));
        EXPECT_EQ(layer_->GetCursorPos(), step.cursor);
        EXPECT_EQ(layer_->GetStatus(), SelectLayer::STATUS_WAITING) << "a move does not decide";
    }
    EXPECT_TRUE(layer_->PadUI(Keys(Pad::KEY_DECIDE)));
    EXPECT_EQ(layer_->GetStatus(), SelectLayer::STATUS_LEAVING);
    EXPECT_EQ(layer_->GetCursorPos(), 1);
    EXPECT_TRUE(layer_->PadUI(Keys(Pad::KEY_DOWN))) << "still the choices' key while they leave";
    EXPECT_EQ(layer_->GetCursorPos(), 1);

    // Starting again is allowed while the old plates are still leaving. Without FLAG_CURSOR the
    // cursor would be -1 here.
    layer_->Start({"A", "B"}, SelectLayer::FLAG_CURSOR);
    EXPECT_EQ(layer_->GetCursorPos(), 0) << "the cursor starts on the first plate";
}

TEST_F(SelectLayerTest, PlatesSlideInOneAfterAnotherAndTheChosenOneLeavesLast) {
    layer_->Start({"A", "B", "C"}, 0);
    EXPECT_EQ(layer_->GetStatus(), SelectLayer::STATUS_APPEARING);
    Run();
    const auto& items = layer_->GetItems();
    EXPECT_GT(items[0]->alpha.GetCurrentPos(), 0.0f);
    EXPECT_EQ(items[1]->alpha.GetCurrentPos(), 0.0f) << "the second waits 4 frames";
    // The third plate has not begun to move, so its whole offset of 15 is still ahead of it.
    EXPECT_FLOAT_EQ(items[2]->offset.GetCurrentPos(), 15.0f);
    int frames = 1;
    while (layer_->GetStatus() == SelectLayer::STATUS_APPEARING && frames < 100) {
        Run();
        ++frames;
    }
    // The last of three plates begins after 2 * 4 = 8 frames, slides for 15 and needs one more for
    // the status: 24, give or take one.
    EXPECT_NEAR(frames, 2 * 4 + 15 + 1, 1);
    for (const auto& item : items) {
        EXPECT_EQ(item->alpha.GetCurrentPos(), 1.0f);
        EXPECT_EQ(item->offset.GetCurrentPos(), 0.0f);
    }

    layer_->SelectNewItem(0);
    layer_->Decide();
    EXPECT_EQ(layer_->GetStatus(), SelectLayer::STATUS_LEAVING);
    Run(30);
    EXPECT_EQ(items[1]->alpha.GetCurrentPos(), 0.0f);
    EXPECT_EQ(items[2]->alpha.GetCurrentPos(), 0.0f);
    EXPECT_EQ(items[0]->alpha.GetCurrentPos(), 1.0f) << "the chosen plate stays a moment longer";
    frames = 30;
    while (layer_->GetStatus() == SelectLayer::STATUS_LEAVING && frames < 200) {
        Run();
        ++frames;
    }
    // 12 + 20 + 30 + 1 = 63 frames from Decide. The 30 run in one go count too, which is why the
    // counter restarts at 30 and not at 0.
    EXPECT_NEAR(frames, 3 * 4 + 20 + 30 + 1, 1);
    EXPECT_TRUE(layer_->GetItems().empty());
    EXPECT_EQ(layer_->GetCursorPos(), 0) << "read after the choices have gone";
}

TEST_F(SelectLayerTest, SkipSettlesThePlates) {
    layer_->Start({"A", "B", "C"}, 0);
    Run();
    // Without this call three plates would need about 24 frames; with it, one more update is
    // enough to reach WAITING.
    layer_->Skip();
    EXPECT_FALSE(layer_->IsItemMoving());
    Run();
    EXPECT_EQ(layer_->GetStatus(), SelectLayer::STATUS_WAITING);
}

TEST_F(SelectLayerTest, NoChoiceDoesNotWaitForEver) {
    // With no plate to tap, a layer that waited could not be ended by the player, so it stays
    // idle. FLAG_CURSOR has nothing to point at either, and the cursor is -1 instead of 0.
    layer_->Start({}, SelectLayer::FLAG_CURSOR);
    EXPECT_EQ(layer_->GetStatus(), SelectLayer::STATUS_IDLE);
    EXPECT_EQ(layer_->GetCursorPos(), -1);
    EXPECT_FALSE(layer_->Tap(960, 540));
    EXPECT_EQ(LogCount("no choice"), 1u) << LogText();
}

TEST_F(SelectLayerTest, ResetLeavesAnIdleLayer) {
    Show({"A"});
    // Suspended first so that Reset has this state to clear as well. Reset leaves the cursor at 0,
    // unlike a Start without FLAG_CURSOR, which leaves -1.
    layer_->Suspend(true);
    layer_->Reset();
    EXPECT_EQ(layer_->GetStatus(), SelectLayer::STATUS_IDLE);
    EXPECT_FALSE(layer_->IsSuspending());
    EXPECT_EQ(layer_->GetCursorPos(), 0);
    EXPECT_TRUE(layer_->GetItems().empty());
}

}  // namespace
}  // namespace rinto::test
