// The route explorer on small stories: which routes it finds, the positions it counts, the
// state a route carries, how routes end, and the files each command names.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "route/RouteExplorer.h"
#include "script/Script.h"
#include "snr/Compiler.h"

namespace rinto::tool::route {
namespace {

std::unique_ptr<Script> CompileStory(const std::string& source) {
    snr::Compiler compiler;
    std::vector<uint8_t> image;
    if (!compiler.Compile({{"story.scn", source}}, image)) {
        ADD_FAILURE() << compiler.FormatDiagnostics();
        return nullptr;
    }
    return std::make_unique<Script>(image.data(), static_cast<uint32_t>(image.size()));
}

Exploration Explore(const std::string& source, ExploreOptions options = {}) {
    const std::unique_ptr<Script> script = CompileStory(source);
    if (!script) return {};
    // The report keeps pointers into the script; these tests look only at numbers and paths.
    return RouteExplorer::Explore(*script, options);
}

std::vector<std::vector<int>> AllAnswers(const Exploration& exploration) {
    std::vector<std::vector<int>> answers;
    for (const Route& route : exploration.routes) answers.push_back(Exploration::Answers(route));
    return answers;
}

TEST(RouteExplorerTest, TakesEveryShownItemWithMasksAndSystemValuesAsTheRouteSetsThem) {
    // The second choice's mask depends on the first answer; the third item only shows once a
    // route has set system value 3, and a route sees only its own SSET.
    const Exploration exploration = Explore(R"(
        var a, b, flag, shown
        SELECT reg=a items=["x", "y"]
        if a == 1 { SSET index=3 value=7 }
        SGET reg=flag index=3
        shown = flag == 7 ? 0b111 : 0b011
        MSGCLOSE
        SELECT reg=b items=["p", "q", "r"] mask=shown
        exit b
    )");
    EXPECT_EQ(AllAnswers(exploration),
              (std::vector<std::vector<int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}}));
    std::vector<int> exits;
    for (const Route& route : exploration.routes) exits.push_back(route.exitValue);
    EXPECT_EQ(exits, (std::vector<int>{0, 1, 0, 1, 2}));
    ASSERT_EQ(exploration.choices.size(), 2u);
    EXPECT_EQ(exploration.choices[1].shownItems, 0b111u);
}

TEST(RouteExplorerTest, CountsPositionsAsTheSceneDoes) {
    // 1 message, 2 choice taken (shown under the message: no count of its own), 3 chapter,
    // 4 event start (its messages do not count), 5 event end, 6 choice shown with no message,
    // 7 taken, 8 the last message.
    const Exploration exploration = Explore(R"(
        var a, b
        MSGSET text="one"
        SELECT reg=a items=["x"]
        AUTOSAVE
        EVBEGIN event=2
        MSGSET text="inside"
        MSGSET text="inside too"
        EVEND
        MSGCLOSE
        SELECT reg=b items=["y"]
        MSGSET text="last"
        exit
    )");
    ASSERT_EQ(exploration.routes.size(), 1u);
    const Route& route = exploration.routes[0];
    ASSERT_EQ(route.choices.size(), 2u);
    EXPECT_EQ(route.choices[0].position, 1);
    EXPECT_EQ(route.choices[1].position, 6);
    EXPECT_EQ(route.positions, 8);
}

TEST(RouteExplorerTest, EndsEveryKindOfRouteWithinItsBounds) {
    struct Case {
        const char* name;
        const char* source;
        RouteEnd end;
        uint64_t maxCommands;
    };
    const Case cases[] = {
        {"exit", "MSGSET text=\"a\"\nexit 3", END_EXIT, 100},
        {"message loop", "var i\nwhile 1 { MSGSET text=\"again\" }", END_ENDLESS, 100000},
        {"loop without a command", "var i\nMSGSET text=\"a\"\nwhile 1 { i = 1 }", END_NO_COMMAND, 100},
        {"counting loop past the bound", "var i\nwhile 1 { i += 1\nWAIT frames=1 }", END_COMMAND_BOUND, 500},
        // Every pass leaves the registers as they were, but each draws a random number, so
        // the passes are not one state repeating: the loop ends when a draw gives 0.
        {"random loop",
         "var r = 1\ntop:\nMSGSET text=\"roll\"\nr = random(0, 9)\nif r != 0 {\nr = 1\ngoto top\n}\nexit 4",
         END_EXIT, 100000},
        // The choice returns to the same state: a loop the player can leave.
        {"choice loop",
         "var a\ntop:\nSELECT reg=a items=[\"again\", \"leave\"]\nif a == 0 { goto top }\nexit",
         END_CHOICE_LOOP, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExploreOptions options;
        options.maxCommands = c.maxCommands;
        const Exploration exploration = Explore(c.source, options);
        ASSERT_FALSE(exploration.routes.empty());
        EXPECT_EQ(exploration.routes[0].end, c.end) << RouteEndName(exploration.routes[0].end);
        EXPECT_LE(exploration.routes[0].commands, c.maxCommands);
    }
}

TEST(RouteExplorerTest, ARouteBoundStopsTheSearchAndCountsWhatIsLeft) {
    ExploreOptions options;
    options.maxRoutes = 3;
    const Exploration exploration = Explore(R"(
        var a, b
        SELECT reg=a items=["x", "y"]
        MSGCLOSE
        SELECT reg=b items=["p", "q", "r"]
        exit
    )",
                                            options);
    EXPECT_EQ(exploration.routes.size(), 3u);
    EXPECT_TRUE(exploration.routesCut);
    EXPECT_EQ(exploration.answersLeft, 1u);  // answer 1 of the first choice
}

TEST(RouteExplorerTest, NamesTheFilesTheSceneOpens) {
    const Exploration exploration = Explore(R"(
        mask fade "fade"
        picture school "bg_school"
        bustup hina "hina_a"
        music theme "bgm01"
        se door "door"
        movie op "opening"
        LAYERLOAD target=1 type=2 params=[school]
        LAYERLOAD target=-4 type=3 params=[hina]
        LAYERLOAD target=-1 type=2 params=[school + 5]
        LAYERLOAD target=2 type=2 params=[school + 5]
        LAYERLOAD target=3 type=6 params=[op]
        LAYERLOAD target=4 type=4 params=[7]
        LAYERLOAD target=5 type=7 params=[0]
        LAYERLOAD target=6 type=1 params=[100, 100, 9000]
        WIPE kind=1 frames=30 params=[fade]
        WIPE kind=1 frames=0 params=[fade + 1]
        BGMPLAY id=theme
        SEPLAY channel=1 id=door
        SEONCE id=door + 1
        VOICEPLAY name="a01|b01"
        MSGSET text="@vc01.声@@v."
        exit
    )");
    std::vector<std::string> named;
    for (const Asset& asset : exploration.assets)
        named.push_back(
            std::string(AssetKindName(asset.name.kind)) + " " +
            (asset.name.path.empty() ? "#" + std::to_string(asset.name.tableIndex) : asset.name.path));
    EXPECT_EQ(named,
              (std::vector<std::string>{
                  "picture /picture/bg_school.pic", "bust-up /bustup/hina_a.bup", "picture #5",
                  "movie /movie/opening.mp4", "atlas /sdtex.txa", "atlas /effects.txa", "mask /mask/fade.msk",
                  "music /bgm/bgm01.ogg", "effect /se/door.ogg", "effect #1", "voice /voice/a01.ogg",
                  "voice /voice/b01.ogg", "atlas /msgtex.txa", "voice /voice/c01.ogg"}));
}

}  // namespace
}  // namespace rinto::tool::route
