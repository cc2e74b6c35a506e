// The backlog in the player: rinto-game plays a voiced story headless with the demo's archives;
// after a dozen messages the wheel opens the backlog, V replays the voice of an earlier line
// (heard in the mix), and a jump back five messages restarts the story there, along the same
// branch. Nothing of it reaches the save file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "WavFile.h"
#include "adv/StoryFixture.h"
#include "support/TempDir.h"

namespace rinto::test {
namespace {

constexpr int kWheelFrame = 540;
constexpr int kVoiceFrame = 640;
constexpr int kFrames = 1000;

std::string UiDataPath(const std::string& name) {
    return std::string(RINTO_SOURCE_DIR) + "/tests/ui/data/" + name;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The input: taps through fourteen messages, the wheel, three entries up, V, one more up, Enter
// and yes; then taps again.
std::string InputScript() {
    std::string script;
    auto add = [&](int frame, const std::string& event) {
        script += std::to_string(frame) + " " + event + "\n";
    };
    for (int i = 0; i < 30; ++i) add(30 + 15 * i, "key decide");
    add(kWheelFrame, "wheel 1");
    for (int i = 0; i < 3; ++i) add(kWheelFrame + 40 + 10 * i, "key up");
    add(kVoiceFrame, "key v");
    add(720, "key up");
    add(740, "key enter");
    add(760, "key left");
    add(780, "key enter");
    for (int i = 0; i < 6; ++i) add(850 + 22 * i, "key decide");
    return script;
}

class BacklogRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The demo's archives, and the story as the patch that overrides them.
        ASSERT_NO_FATAL_FAILURE(PatchDemoStory(temp_.path(), ReadTextFile(UiDataPath("backlog.scn"))));
        std::ofstream(temp_ / "input.txt") << InputScript();
    }

    // The player's exit status; `extra` adds flags (screenshots).
    int Play(const std::string& extra = "") {
        const std::string command =
            std::string(RINTO_BINARY_DIR) + "/rinto-game --headless --size 480x270 --seed 7" + " --frames " +
            std::to_string(kFrames) + " --new-game --answers 0" + " --data-dir " + (temp_ / "data").string() +
            " --set asset-dir=" + (temp_ / "assets").string() + " --input " + (temp_ / "input.txt").string() +
            " --trace " + (temp_ / "trace.txt").string() + " --audio-wav " + (temp_ / "mix.wav").string() +
            " --log " + (temp_ / "log.txt").string() + " " + extra + " > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The loudest sample of the mix between two frames.
    static int Loudest(const tool::WavFile& wav, const std::vector<int16_t>& samples, int from, int to) {
        const size_t begin = static_cast<size_t>(from - 1) * wav.rate / 60 * wav.channels;
        const size_t end =
            std::min(samples.size(), static_cast<size_t>(to - 1) * wav.rate / 60 * wav.channels);
        int peak = 0;
        for (size_t i = begin; i < end; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        return peak;
    }

    TempDir temp_{"rinto-backlog-run"};
};

TEST_F(BacklogRunTest, WheelVoiceAndJumpBackInAHeadlessRun) {
    ASSERT_EQ(Play(), 0) << ReadTextFile((temp_ / "log.txt").string());
    const std::vector<std::string> trace = Lines(ReadTextFile((temp_ / "trace.txt").string()));

    // The jump back: the replay to position 10 (そうだな, the first line after the choice), then the
    // story goes on from there along the branch taken before, without asking the choice again.
    const auto replayed = std::find(trace.begin(), trace.end(), "# replayed to position 10");
    ASSERT_NE(replayed, trace.end()) << ReadTextFile((temp_ / "log.txt").string());
    const std::vector<std::string> after(replayed + 1, trace.end());
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(after[0].rfind("MSGSET wait=true readId=8 ", 0), 0u) << after[0];
    EXPECT_EQ(after[1].rfind("LOGSET ", 0), 0u) << after[1];
    EXPECT_EQ(after[2].rfind("MSGSET wait=true readId=9 ", 0), 0u) << after[2];
    for (const std::string& line : after) EXPECT_EQ(line.rfind("SELECT", 0), std::string::npos) << line;
    // Before the jump the story had shown its fourteenth message.
    EXPECT_NE(std::find_if(
                  trace.begin(), replayed,
                  [](const std::string& line) { return line.rfind("MSGSET wait=true readId=14 ", 0) == 0; }),
              replayed);

    // The voice of 本当に (ka0004) comes ten frames after V, while the story's own voice and the
    // cursor's sounds are silent.
    tool::WavFile wav;
    std::string error;
    ASSERT_TRUE(tool::WavFile::Read((temp_ / "mix.wav").string(), &wav, &error)) << error;
    const std::vector<int16_t> samples = wav.ToS16();
    const int quiet = Loudest(wav, samples, kVoiceFrame - 25, kVoiceFrame + 8);
    const int voice = Loudest(wav, samples, kVoiceFrame + 10, kVoiceFrame + 50);
    EXPECT_LT(quiet, 300);
    EXPECT_GT(voice, 3000);

    // The backlog wrote nothing: the story never reached a save (the save file there holds only
    // the progress that the quit at the frame limit writes).
    EXPECT_EQ(std::find_if(trace.begin(), trace.end(),
                           [](const std::string& line) { return line.rfind("# save", 0) == 0; }),
              trace.end());
}

}  // namespace
}  // namespace rinto::test
