// The demo as a player gets it: published by the tool, served over HTTP on the loopback, and
// played headless from a fresh data folder through the first boot to the scene after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ContentServer.h"
#include "app/HostApp.h"
#include "app/SceneAfterFirstBoot.h"
#include "base/Settings.h"
#include "base/Strings.h"
#include "delivery/DownloadFixture.h"
#include "delivery/Downloader.h"
#include "graphics/Font.h"
#include "graphics/TXA4.h"
#include "host/AppServices.h"
#include "host/Engine.h"
#include "rinto/BuildConfig.h"
#include "sound/SystemSound.h"
#include "storage/File.h"
#include "storage/Mount.h"
#include "support/ToolRun.h"

namespace rinto::test {
namespace {

namespace fs = std::filesystem;

// What one run left behind. The scene below fills it in its constructor, the test reads it once
// Play has returned, and Play resets it before the next start.
struct Arrival {
    bool reached = false;
    bool font = false;
    bool systemAtlas = false;
    bool systemSounds = false;
    std::string atlasArchive;
};
Arrival g_arrival;

// Stands in for whatever follows the first boot. The constructor takes the snapshot at the
// hand-over, and the first Update asks the engine to quit, so engine.Run returns soon after
// arrival instead of using up its frame limit.
class AfterFirstBoot : public Scene {
public:
    AfterFirstBoot() {
        g_arrival.reached = true;
        g_arrival.font = g_sysFont != nullptr;
        g_arrival.systemAtlas = g_sysTex != nullptr;
        g_arrival.systemSounds = g_sysSound != nullptr;
        g_arrival.atlasArchive = WhichArchive("/systex.txa");
    }
    void Update(float) override { host::Engine::Current()->Quit(); }
    void Render() override {}
};

class FirstBootDemoTest : public ::testing::Test {
protected:
    // Builds the whole chain once per test: a copy of the archives, the published tree, a server
    // on it, then the settings that lead the game there. The steps depend on each other in this
    // order.
    void SetUp() override {
        if (!fs::exists(RINTO_DEFAULT_ASSET_DIR "first-res.rom")) {
            GTEST_FAIL() << "the demo's archives are not in " << RINTO_DEFAULT_ASSET_DIR
                         << " (build rinto-game-assets)";
        }
        for (const auto& entry : fs::directory_iterator(RINTO_DEFAULT_ASSET_DIR)) {
            // The archives are copied to a folder of the test's own, because the test later adds a
            // patch beside them and publishes again; the build's asset folder stays as it was.
            if (entry.path().extension() == ".rom")
                fs::copy_file(entry.path(), assets_.path() / entry.path().filename());
        }
        ASSERT_EQ(RunToolCommand({"publish", assets_.path().string(), tree_.path().string()}), 0);
        server_ = std::make_unique<tool::ContentServer>(tree_.path().string());
        // Slow enough that the screenshots catch the download screens at work.
        server_->SetRateLimit(8 << 20);
        std::string error;
        // Port 0 lets the system choose a free port. The address can therefore be put together
        // only after Start has succeeded and Port() is known.
        ASSERT_TRUE(server_->Start("127.0.0.1", 0, error)) << error;
        Settings::Override("server-url", "http://127.0.0.1:" + std::to_string(server_->Port()) + "/release/");
        ASSERT_TRUE(host::AppServices::Configure(data_.path().string(), false));
        SetSceneAfterFirstBoot([] { return new AfterFirstBoot(); });
    }
    // The hand-over scene, the overrides and the server list outlive this fixture, so they are put
    // back here or a later test in the same process would inherit them.
    void TearDown() override {
        SetSceneAfterFirstBoot(nullptr);
        Settings::ResetOverrides();
        Downloader::ForgetServerList();
    }

    // One start of the game, as a new process: nothing kept from the last one.
    void Play(const std::string& screenshots = "") {
        // Without this the list of an earlier start could be reused and the expected request for
        // resources.xml would be absent. Clearing the log limits Requests() to this start.
        Downloader::ForgetServerList();
        server_->ClearLog();
        g_arrival = Arrival();
        host::RunOptions options;
        options.headless = true;
        options.fixedStep = true;
        options.audio = false;
        // Upper limit for a boot that never hands over; the check on g_arrival.reached after the
        // run then reports it.
        options.frames = 6000;
        if (!screenshots.empty()) {
            // Pictures from an earlier run are removed, so the folder shows this run only.
            fs::remove_all(screenshots);
            options.screenshotEvery = 15;
            options.screenshotDir = screenshots;
        }
        // Engine and app live only as long as this call. What carries over to the next Play is
        // what lies on disk in data_.
        host::Engine engine(options);
        HostApp app;
        ASSERT_EQ(engine.Run(app), 0);
        ASSERT_TRUE(g_arrival.reached) << "the first boot did not hand over within the run";
    }
    // What the server was asked, without the statuses and sizes.
    std::vector<std::string> Requests() const {
        std::vector<std::string> requests;
        // Cuts each line at its second to last space: "GET /release/a.rom 200 512" becomes "GET
        // /release/a.rom".
        for (const std::string& line : server_->Log())
            requests.push_back(line.substr(0, line.rfind(' ', line.rfind(' ') - 1)));
        return requests;
    }
    // The HEADs and then the GETs the list's entries matching `patterns` should bring, at level 2.
    std::vector<std::string> Phase(const std::vector<std::string>& patterns,
                                   const std::vector<std::string>& skip) {
        std::vector<std::string> paths;
        const std::string list = ReadText((tree_.path() / "release/resources.xml").string());
        for (size_t at = list.find("name=\""); at != std::string::npos; at = list.find("name=\"", at + 1)) {
            // name=" is 6 characters long, so the value starts at at + 6 and runs up to the next
            // quote.
            std::string name = list.substr(at + 6, list.find('"', at + 6) - at - 6);
            // Patterns are matched against the last path component. Without a slash rfind gives
            // npos, and npos + 1 is 0, which keeps the whole name.
            const std::string target = name.substr(name.rfind('/') + 1);
            // One matching pattern is enough to want an entry, and one matching skip pattern drops
            // it again.
            bool wanted = false;
            for (const std::string& pattern : patterns)
                wanted = wanted || IsMatchWildcard(pattern, target, true);
            for (const std::string& skipped : skip)
                wanted = wanted && !IsMatchWildcard(skipped, target, true);
            if (!wanted) continue;
            // A star in a listed name is the place of the level: "a*.rom" is requested as
            // "a2.rom".
            for (char& c : name) c = c == '*' ? '2' : c;
            paths.push_back("/release/" + name);
        }
        std::vector<std::string> requests;
        // All HEADs come before the first GET, both in list order: for a and b that is HEAD a,
        // HEAD b, GET a, GET b.
        for (const char* method : {"HEAD", "GET"}) {
            for (const std::string& path : paths) requests.push_back(std::string(method) + " " + path);
        }
        return requests;
    }

    TempDir assets_{"rinto-demo-assets"};
    TempDir tree_{"rinto-demo-server"};
    TempDir data_{"rinto-demo-data"};
    // Declared last and so destroyed first, while the folder it serves still exists.
    std::unique_ptr<tool::ContentServer> server_;
};

TEST_F(FirstBootDemoTest, AFirstRunInstallsEverythingALaterOneNothingAndAPatchOverridesTheBase) {
    Play(RINTO_BINARY_DIR "/test-shots/first-boot-demo");
    EXPECT_TRUE(g_arrival.font);
    EXPECT_TRUE(g_arrival.systemAtlas);
    EXPECT_TRUE(g_arrival.systemSounds);
    EXPECT_EQ(g_arrival.atlasArchive, "first-common");
    std::vector<std::string> expected = {"GET /release/resources.xml"};
    for (const std::string& request : Phase({"first*"}, {})) expected.push_back(request);
    // The first archives are skipped here because the phase before has already fetched them, even
    // where a general pattern matches them too.
    for (const std::string& request : Phase(GetDownloadFiles(), {"first*"})) expected.push_back(request);
    EXPECT_EQ(Requests(), expected) << "one list, then per phase the lengths, then the files";
    const std::string caches = data_.path().string() + "/Caches";
    EXPECT_EQ(RunToolCommand({"verify", caches}), 0);

    Play();
    // The list is still asked for on each start; with the files of the first run in data_, neither
    // a HEAD nor a GET follows.
    EXPECT_EQ(Requests(), std::vector<std::string>{"GET /release/resources.xml"})
        << "everything is installed";

    // A patch published later: only it is fetched, and it serves the system atlas from then on.
    WriteArchive((assets_.path() / "patch-common.rom").string(),
                 {{"/systex.txa", SolidAtlas({{"touch", 0xFF80C0FF}})}});
    // Published into the same tree under the running server, so address and settings stay valid
    // for the next start.
    ASSERT_EQ(RunToolCommand({"publish", assets_.path().string(), tree_.path().string()}), 0);
    Play();
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"GET /release/resources.xml", "HEAD /release/patch-common.rom",
                                        "GET /release/patch-common.rom"}));
    // Both first-common and the patch now hold /systex.txa, and the lookup has to choose the
    // patch.
    EXPECT_EQ(g_arrival.atlasArchive, "patch-common");

    // Asks the real executable the same question in a process of its own, on the same data folder.
    // This part is passed over when the game has not been built.
    const std::string game = RINTO_BINARY_DIR "/rinto-game";
    if (fs::exists(game)) {
        const std::string command =
            game + " --data-dir " + data_.path().string() + " --which /systex.txa 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[256] = {};
        ASSERT_NE(std::fgets(line, sizeof(line), pipe), nullptr);
        EXPECT_EQ(pclose(pipe), 0);
        // fgets keeps the line end, hence the trailing newline. The command prints the archive
        // with its extension, while WhichArchive gives the name without it.
        EXPECT_EQ(std::string(line), "/systex.txa\tpatch-common.rom\n");
    }
}

}  // namespace
}  // namespace rinto::test
