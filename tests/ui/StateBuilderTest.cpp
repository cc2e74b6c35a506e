// What a slot's replay keeps for its thumbnail and its lines: where it stops, the front page's
// layers, the chapter lines and the message, and the limits that keep a menu's worker from
// hanging on a story that never gets there.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "layers/Layer.h"
#include "save/GameData.h"
#include "script/Script.h"
#include "ui/StateBuilder.h"
#include "ui/ThumbMaker.h"

namespace rinto::test {
namespace {

// Positions on the right.
constexpr const char* kStory = R"(
picture hills "bg_hills"
movie opening "opening"
var choice
MSGINIT style=0
SAVEINFO slot=0 text="第一章"
SAVEINFO slot=1 text="朝の丘"
AUTOSAVE                                             // 1
LAYERBACK target=10
LAYERLOAD target=10 type=2 params=[hills]
LAYERCTRL target=10 property=26 params=[300]
LAYERCTRL target=10 property=29 params=[300]
LAYERCTRL target=10 property=0 params=[40]
LAYERCTRL target=-1 property=26 params=[500]
WIPE frames=30
MSGSET text="A？@rB" wait=true                        // 2
SAVEINFO slot=0 text="第二章"
MSGCLOSE
SELECT reg=choice items=["右", "左"]                 // 3 (shown), 4 (taken)
LAYERLOAD target=20 type=6 params=[opening]
MSGSET text="二つ目" wait=true                        // 5
AUTOSAVE                                             // 6
MSGSET text="最後" wait=true                          // 7
exit
)";

// Compiles the story anew for each test. A failed compile in SetUp is fatal, so the test body is
// skipped and script_ is never null in it.
class StateBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        script_ = CompileStory(kStory);
        ASSERT_TRUE(script_);
    }
    // RecordGame makes the save data for a position of the story, and BuildState replays it over
    // the same script. The caller owns the state that comes back.
    std::unique_ptr<ThumbMaker::State> Build(unsigned position, const std::atomic<bool>& abort) {
        GameData data = RecordGame(*script_, {1}, position);
        return ThumbMaker::BuildState(data, script_.get(), nullptr, abort);
    }
    std::unique_ptr<ThumbMaker::State> Build(unsigned position) { return Build(position, never_); }

    std::unique_ptr<Script> script_;
    // Stays false, so a replay given this flag ends by its position or by the story.
    const std::atomic<bool> never_{false};
};

TEST_F(StateBuilderTest, EachPositionKeepsItsLayersLinesAndMessage) {
    struct Case {
        unsigned position;
        int stop;
        int layers;
        const char* chapter;
        const char* message;
    };
    // SAVEINFO alone does not change what is kept; the next AUTOSAVE takes it over. The second
    // chapter's line is set before stop 3, yet stops 3 and 5 still give the first, and stop 6 is
    // the first to show the new one. The layer count goes to 1 with the picture loaded after stop
    // 1, and to 2 with the movie loaded after the choice. The message keeps its @r code
    // unconverted, and MSGCLOSE empties it before stop 3.
    const Case cases[] = {
        {0, 0, 0, "", ""},
        {1, 1, 0, "第一章", ""},
        {2, 2, 1, "第一章", "A？@rB"},
        // The choice follows no message: the replay stops there, with none shown.
        {3, 3, 1, "第一章", ""},
        // The movie counts as a layer of the page; the maker leaves it out.
        {5, 5, 2, "第一章", "二つ目"},
        {6, 6, 2, "第二章", "二つ目"},
        // Past the end: the last stop before it.
        {1000, 7, 2, "第二章", "最後"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("position " + std::to_string(c.position));
        const std::unique_ptr<ThumbMaker::State> state = Build(c.position);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->position, c.stop);
        EXPECT_EQ(state->layerCount, c.layers);
        EXPECT_EQ(state->saveInfo[0], c.chapter);
        EXPECT_EQ(state->message, c.message);
        // Entries from layerCount on carry type -1, so a reader can tell an unused one without the
        // count.
        for (int i = c.layers; i < ThumbMaker::kLayers; ++i) EXPECT_EQ(state->layers[i].type, -1) << i;
    }
    EXPECT_EQ(Build(2)->saveInfo[1], "朝の丘");
}

TEST_F(StateBuilderTest, TheStillPictureKeepsItsPlaceButDoesNotShake) {
    const std::unique_ptr<ThumbMaker::State> state = Build(2);
    ASSERT_EQ(state->layerCount, 1);
    const ThumbMaker::State::Entry& hills = state->layers[0];
    EXPECT_EQ(hills.type, 2);
    EXPECT_EQ(hills.layerId, 10);
    // The 40 comes from the story's property=0 line for target 10.
    EXPECT_EQ(hills.properties[Layer::PROP_X], 40);
    // At position 0 none of the layer commands has run, so this state's screen properties are the
    // starting values to compare with.
    const std::unique_ptr<ThumbMaker::State> fresh = Build(0);
    EXPECT_EQ(hills.properties[Layer::PROP_QUAKE_X_AMP], fresh->screenProperties[Layer::PROP_QUAKE_X_AMP]);
    EXPECT_EQ(hills.properties[Layer::PROP_QUAKE_Y_AMP], fresh->screenProperties[Layer::PROP_QUAKE_Y_AMP]);
    // The screen keeps its starting value too, although the story sets a property on target -1
    // before this stop.
    EXPECT_EQ(state->screenProperties[Layer::PROP_QUAKE_X_AMP],
              fresh->screenProperties[Layer::PROP_QUAKE_X_AMP]);
}

TEST(StateBuilderLimitTest, AStoryThatNeverGetsThereOrAnAbortEndsTheReplay) {
    struct Case {
        const char* name;
        const char* source;
        bool abort;
    };
    // In the first story i goes back to 0 on every turn, so the loop never ends and position 2
    // never comes; the replay has to give up by itself. In the second, position 2 exists, and only
    // the flag, set from the start, keeps the replay from it.
    const Case cases[] = {
        {"a loop without a story command",
         "var i\nMSGSET text=\"一\" wait=true\nwhile i < 1 {\n    i = 0\n}\n", false},
        {"the abort flag", "MSGSET text=\"一\" wait=true\nMSGSET text=\"二\" wait=true\nexit\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Script> script = CompileStory(c.source);
        ASSERT_TRUE(script);
        // Filled in by hand, since the looping story has no position 2 that could be recorded.
        GameData data;
        data.used = true;
        data.position = 2;
        const std::atomic<bool> abort{c.abort};
        // The builder is used directly because WasStopped is asked of it and not of the state.
        ThumbMaker::StateBuilder builder(data, script.get(), nullptr, abort);
        builder.Run();
        EXPECT_TRUE(builder.WasStopped());
        EXPECT_LT(builder.GetState()->position, 2);
    }
}

}  // namespace
}  // namespace rinto::test
