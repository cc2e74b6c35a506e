// The player's route check end to end: rinto-game plays every route of a fixture story with the
// demo's archives, saving and loading at every choice and chapter start; a deliberately wrong
// rebuild fails at the first position where the screens differ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "StoryFixture.h"
#include "adv/Context.h"
#include "adv/GameState.h"
#include "host/RunOptions.h"
#include "layers/Layer.h"
#include "support/TempDir.h"

namespace rinto::test {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class RouteCheckTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(PatchDemoArchives(temp_.path(), "route.scn")); }

    // The player's exit status; its standard output and error go to `output` and `errors`.
    int Play(const std::string& flags) {
        const std::string command =
            std::string(RINTO_BINARY_DIR) + "/rinto-game --headless --frames 40000 --data-dir " +
            (temp_ / "data").string() + " --set asset-dir=" + (temp_ / "assets").string() + " --log " +
            (temp_ / "log.txt").string() + " " + flags + " > " + (temp_ / "out.txt").string() + " 2> " +
            (temp_ / "err.txt").string();
        const int status = std::system(command.c_str());
        output = ReadAll(temp_ / "out.txt");
        errors = ReadAll(temp_ / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir temp_{"rinto-route"};
    std::string output;
    std::string errors;
};

TEST_F(RouteCheckTest, EveryRouteOfTheFixtureIsRebuiltAsPlayedAtEveryChoiceAndChapterStart) {
    ASSERT_EQ(Play("--route-all"), 0) << output << errors;
    // Route 1 ends at the sea: its first chapter and first choice. Routes 2 and 3 also pass the
    // mountain's chapter and its choice, which route 2 comes back to and stops at.
    EXPECT_NE(output.find("route 1 (answers 0): 2 positions saved, loaded and rebuilt as played"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("route 2 (answers 1,0): 5 positions"), std::string::npos) << output;
    EXPECT_NE(output.find("route 3 (answers 1,1): 4 positions"), std::string::npos) << output;
    EXPECT_NE(output.find("3 routes, 11 round trips, every rebuild as played"), std::string::npos) << output;
}

TEST_F(RouteCheckTest, AWrongRebuildFailsAtTheFirstPositionWhereTheScreensDiffer) {
    // The story changes the front page's alpha with LAYERCTRL; until the scene plays layer
    // commands, nothing on screen differs for the wrong rebuild to miss.
    const std::unique_ptr<Script> script = CompileStoryFile("route.scn");
    ASSERT_TRUE(script);
    StoryRunner runner(*script);
    GameData data;
    data.used = true;
    data.position = 1;
    const std::unique_ptr<ADV::Context> context = runner.Load(data);
    if (context->GetState().frontProperties[Layer::PROP_ALPHA] != 600)
        GTEST_SKIP() << "LAYERCTRL does not change the game state yet";
    EXPECT_EQ(Play("--route 1,1 --test-build --wrong-rebuild"), 1) << output << errors;
    EXPECT_NE(
        errors.find("route check: route 1 (answers 1,1): at position 1 (chapter start) the rebuilt screen "
                    "differs from live play: front page property 9: live 600.000, rebuilt 1000.000"),
        std::string::npos)
        << errors;
}

TEST(RouteCheckOptionsTest, RefusesFlagsThatStartAnotherStory) {
    const struct {
        std::vector<const char*> args;
        bool ok;
    } cases[] = {
        {{"rinto-game", "--route", "0,1"}, true},
        {{"rinto-game", "--route", "-"}, true},
        {{"rinto-game", "--route-all", "--max-routes", "5", "--max-commands", "300"}, true},
        {{"rinto-game", "--route", "a"}, false},
        {{"rinto-game", "--route-all", "--max-routes", "0"}, false},
        {{"rinto-game", "--route", "0", "--route-all"}, false},
        {{"rinto-game", "--route-all", "--new-game"}, false},
        {{"rinto-game", "--route", "0", "--load", "3"}, false},
        {{"rinto-game", "--route", "0", "--answers", "1"}, false},
    };
    for (const auto& c : cases) {
        host::RunOptions options;
        std::string error;
        EXPECT_EQ(host::RunOptions::Parse(static_cast<int>(c.args.size()), c.args.data(), &options, &error),
                  c.ok)
            << c.args[1] << " " << (c.args.size() > 2 ? c.args[2] : "") << ": " << error;
    }
}

}  // namespace
}  // namespace rinto::test
