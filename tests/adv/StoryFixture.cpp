/*
 * Turns story source into something a test can run. The text is compiled to a byte image, which
 * either becomes a Script in memory or is packed into a patch archive next to links to the demo's
 * archives. A script can be played with fixed answers to record a GameData, and StoryRunner builds
 * a context from such data and replays it to the saved position.
 */
#include "StoryFixture.h"

#include <fstream>
#include <sstream>

#include "rinto/BuildConfig.h"
#include "script/Scripter.h"
#include "snr/Compiler.h"
#include "snr/TraceListener.h"
#include "support/ToolRun.h"

namespace rinto::test {

std::string AdvDataPath(const std::string& name) {
    return std::string(RINTO_SOURCE_DIR) + "/tests/adv/data/" + name;
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint8_t> CompileStoryImage(const std::string& source) {
    tool::snr::Compiler compiler;
    std::vector<uint8_t> image;
    // ADD_FAILURE marks the test as failed but does not return, so callers still have to check the
    // image.
    if (!compiler.Compile({{"story.scn", source}}, image)) ADD_FAILURE() << compiler.FormatDiagnostics();
    return image;
}

std::unique_ptr<Script> CompileStory(const std::string& source) {
    const std::vector<uint8_t> image = CompileStoryImage(source);
    if (image.empty()) return nullptr;
    return std::make_unique<Script>(image.data(), static_cast<uint32_t>(image.size()));
}

void PatchDemoStory(const std::filesystem::path& folder, const std::string& source) {
    namespace fs = std::filesystem;
    const fs::path demo = RINTO_DEFAULT_ASSET_DIR;
    ASSERT_TRUE(fs::exists(demo / "first-common.rom")) << "build rinto-game-assets first";
    fs::create_directories(folder / "assets");
    for (const fs::directory_entry& entry : fs::directory_iterator(demo)) {
        // The archives are linked and not copied. create_symlink throws if the name is taken, so
        // the folder must not hold links from an earlier call.
        if (entry.path().extension() == ".rom")
            fs::create_symlink(entry.path(), folder / "assets" / entry.path().filename());
    }
    fs::create_directories(folder / "patch");
    const std::vector<uint8_t> image = CompileStoryImage(source);
    ASSERT_FALSE(image.empty());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool reads it.
    std::ofstream(folder / "patch" / "main.snr", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    testing::internal::CaptureStdout();
    const int status = RunToolCommand(
        {"rom", "build", (folder / "assets" / "patch-common.rom").string(), (folder / "patch").string()});
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0);
}

void PatchDemoArchives(const std::filesystem::path& folder, const std::string& name) {
    PatchDemoStory(folder, ReadTextFile(AdvDataPath(name)));
}

std::unique_ptr<Script> CompileStoryFile(const std::string& name) {
    return CompileStory(ReadTextFile(AdvDataPath(name)));
}

GameData RecordGame(const Script& script, const std::vector<int>& answers, unsigned position) {
    tool::snr::TraceListener listener(answers);
    listener.SetKeepLines(false);
    Scripter scripter(&listener, &script, 0, 0);
    // The round limit ends a story that never exits.
    for (int i = 0; i < 100000 && !listener.IsExited(); ++i) {
        if (!scripter.Parse(1000000)) break;
    }
    GameData data;
    data.used = true;
    data.position = position;
    // The history is counted in bits and rounded up to whole bytes: 9 bits give (9 + 7) / 8 = 2.
    const size_t bytes = (listener.GetHistoryBits() + 7) / 8;
    data.history.assign(listener.GetHistory().begin(),
                        listener.GetHistory().begin() + static_cast<long>(bytes));
    return data;
}

std::unique_ptr<ADV::Context> StoryRunner::NewContext(const GameData& data) {
    return std::make_unique<ADV::Context>(&builder_, &script_, data);
}

void StoryRunner::Replay(std::unique_ptr<ADV::Context>& context) {
    // The flag is constant, so nothing can cancel this replay.
    const std::atomic<bool> abort{false};
    ADV::SceneLoader::Replay(context, abort);
}

std::unique_ptr<ADV::Context> StoryRunner::Load(const GameData& data) {
    std::unique_ptr<ADV::Context> context = NewContext(data);
    Replay(context);
    return context;
}

}  // namespace rinto::test
