// The player's progress outlives it: a run stopped by its frame limit or by a signal leaves a save
// file whose last-played record stands where the story stood, and `--load last` resumes there.
// What the runs played is checked in their mix (--audio-wav): the music and the rain start on
// their frames, and the rain loops on across the save and the load at its own level.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "PlayerRun.h"
#include "StoryFixture.h"
#include "WavFile.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace rinto::test {
namespace {

namespace fs = std::filesystem;

// The position of the last message the trace shows, 0 without one. In rain.scn the message of
// read flag N stands at position N + 2.
unsigned LastTracedStop(const std::string& trace) {
    unsigned position = 0;
    for (const std::string& line : Lines(trace)) {
        const size_t at = line.find(" readId=");
        if (line.rfind("MSGSET", 0) == 0 && at != std::string::npos)
            position = static_cast<unsigned>(std::stoi(line.substr(at + 8)) + 2);
    }
    return position;
}

// One value of `rinto-tool save dump`, "" when the dump has no such line.
std::string DumpValue(const fs::path& file, const std::string& name) {
    testing::internal::CaptureStdout();
    const int status = RunToolCommand({"save", "dump", file.string()});
    const std::string dump = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << dump;
    for (const std::string& line : Lines(dump)) {
        if (line.rfind(name + " = ", 0) == 0) return line.substr(name.size() + 3);
    }
    return "";
}

// The loudness of each 1/60 s of a mix, as RMS of both sides in full-scale units.
std::vector<double> FrameLevels(const fs::path& wav) {
    tool::WavFile file;
    std::string error;
    EXPECT_TRUE(tool::WavFile::Read(wav.string(), &file, &error)) << error;
    std::vector<double> levels;
    if (file.channels == 0 || file.rate == 0) return levels;
    const size_t perFrame = file.rate / 60 * file.channels;
    for (size_t at = 0; at + perFrame <= file.samples.size(); at += perFrame) {
        double sum = 0;
        for (size_t i = at; i < at + perFrame; ++i) sum += double(file.samples[i]) * file.samples[i];
        levels.push_back(std::sqrt(sum / double(perFrame)));
    }
    return levels;
}

constexpr double kSilent = 1e-4;

// The first frame at or after `from` that is heard (or silent), -1 when none is.
int FirstFrame(const std::vector<double>& levels, int from, bool heard) {
    for (int i = std::max(from, 0); i < int(levels.size()); ++i) {
        if ((levels[i] > kSilent) == heard) return i;
    }
    return -1;
}

double MeanLevel(const std::vector<double>& levels, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i) sum += levels[i];
    return to > from ? sum / (to - from) : 0;
}

class PlayerProgressTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(PatchDemoArchives(temp_.path(), "rain.scn")); }

    std::string Trace(const std::string& name) { return ReadTextFile((temp_ / name).string()); }
    std::vector<std::string> TraceFlag(const std::string& name) {
        return {"--trace", (temp_ / name).string()};
    }

    // `--load last` replays to `position` and plays on from there.
    void ExpectResumesAt(PlayerRun& player, unsigned position) {
        std::vector<std::string> flags = {"--load", "last", "--frames", "100"};
        const std::vector<std::string> trace = TraceFlag("resumed.txt");
        flags.insert(flags.end(), trace.begin(), trace.end());
        ASSERT_EQ(player.Run(flags), 0) << player.Log();
        const std::vector<std::string> lines = Lines(Trace("resumed.txt"));
        EXPECT_NE(std::find(lines.begin(), lines.end(), "# replayed to position " + std::to_string(position)),
                  lines.end())
            << Trace("resumed.txt");
    }

    TempDir temp_{"rinto-progress"};
};

TEST_F(PlayerProgressTest, FrameLimitLeavesTheLastPlayedRecordWhereTheStoryStood) {
    PlayerRun player(temp_.path());
    std::vector<std::string> flags = {"--new-game", "--auto", "--frames", "600"};
    const std::vector<std::string> trace = TraceFlag("trace.txt");
    flags.insert(flags.end(), trace.begin(), trace.end());
    ASSERT_EQ(player.Run(flags), 0) << player.Log();
    const unsigned reached = LastTracedStop(Trace("trace.txt"));
    ASSERT_GE(reached, 3u) << "auto mode went past the first messages";
    ASSERT_LT(reached, 9u) << "and stopped before the end";
    ASSERT_TRUE(fs::exists(player.SaveFilePath())) << player.Log();
    EXPECT_EQ(DumpValue(player.SaveFilePath(), "last.used"), "1");
    EXPECT_EQ(DumpValue(player.SaveFilePath(), "last.position"), std::to_string(reached));
    EXPECT_NE(DumpValue(player.SaveFilePath(), "playTime"), "0");
    ExpectResumesAt(player, reached);
}

TEST_F(PlayerProgressTest, SignalSavesTheProgressBeforeThePlayerQuits) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        fs::remove_all(temp_ / "data");
        fs::remove(temp_ / "trace.txt");
        PlayerRun player(temp_.path());
        std::vector<std::string> flags = {"--new-game"};
        const std::vector<std::string> trace = TraceFlag("trace.txt");
        flags.insert(flags.end(), trace.begin(), trace.end());
        ASSERT_TRUE(player.Start(flags));
        // Without auto mode the story waits at its first message until the signal comes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (LastTracedStop(Trace("trace.txt")) < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(LastTracedStop(Trace("trace.txt")), 2u) << player.Log();
        player.Signal(signal);
        ASSERT_EQ(player.Wait(), 0) << "a signal ends the run as closing the window does\n" << player.Log();
        EXPECT_NE(player.Log().find("signal " + std::to_string(signal)), std::string::npos);
        EXPECT_EQ(DumpValue(player.SaveFilePath(), "last.position"), "2");
        ExpectResumesAt(player, 2);
    }
}

// A process in the background may be ended without another word: its progress is on disk by then.
TEST_F(PlayerProgressTest, GoingToTheBackgroundSavesTheProgress) {
    const fs::path input = temp_ / "input.txt";
    std::ofstream(input) << "400 background\n";
    PlayerRun player(temp_.path());
    std::vector<std::string> flags = {"--new-game", "--input", input.string()};
    const std::vector<std::string> trace = TraceFlag("trace.txt");
    flags.insert(flags.end(), trace.begin(), trace.end());
    ASSERT_TRUE(player.Start(flags));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(player.SaveFilePath()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    player.Signal(SIGKILL);
    player.Wait();
    ASSERT_TRUE(fs::exists(player.SaveFilePath())) << player.Log();
    EXPECT_EQ(LastTracedStop(Trace("trace.txt")), 2u);
    EXPECT_EQ(DumpValue(player.SaveFilePath(), "last.position"), "2");
}

// A damaged save file is told, kept aside and replaced by defaults, whose progress the quit saves.
TEST_F(PlayerProgressTest, DamagedSaveFileIsKeptAsideOnceThePlayerConfirms) {
    PlayerRun player(temp_.path());
    fs::create_directories(player.SaveFilePath().parent_path());
    const std::string damaged = "0123456789";
    std::ofstream(player.SaveFilePath(), std::ios::binary) << damaged;
    const fs::path input = temp_ / "input.txt";
    // The decide key confirms the alert once it is open.
    std::ofstream(input) << "100 key enter\n";
    ASSERT_EQ(player.Run({"--frames", "200", "--input", input.string()}), 0) << player.Log();
    EXPECT_NE(player.Log().find("SaveAlert : セーブデータが破損しています。"), std::string::npos)
        << player.Log();
    EXPECT_EQ(ReadTextFile((player.SaveFilePath().string() + ".bad")), damaged);
    EXPECT_NE(DumpValue(player.SaveFilePath(), "playTime"), "0")
        << "the defaults' progress, saved at the quit";
}

TEST_F(PlayerProgressTest, RainLoopsOnAcrossSaveAndLoadAtItsOwnLevel) {
    PlayerRun player(temp_.path());
    ASSERT_EQ(player.Run({"--new-game", "--frames", "600", "--audio-wav", (temp_ / "first.wav").string()}), 0)
        << player.Log();
    ASSERT_EQ(DumpValue(player.SaveFilePath(), "last.position"), "2");
    const std::vector<double> first = FrameLevels(temp_ / "first.wav");
    ASSERT_GT(first.size(), 500u);
    // The music for 120 frames, silence once it has faded, then the rain from 150 frames on.
    const int music = FirstFrame(first, 0, true);
    ASSERT_GE(music, 0);
    const int gap = FirstFrame(first, music, false);
    const int rain = FirstFrame(first, gap, true);
    ASSERT_GE(rain, 0);
    EXPECT_NEAR(gap - music, 124, 3) << "BGMSTOP 120 frames after BGMPLAY, with its 4-frame fade";
    EXPECT_NEAR(rain - music, 150, 2) << "the rain 150 frames after the music";
    const int end = int(first.size()) - 2;
    const int rainGap = FirstFrame(first, rain, false);
    EXPECT_TRUE(rainGap == -1 || rainGap >= end)
        << "the 4-second rain loops on to the end, gap at " << rainGap;
    const double before = MeanLevel(first, rain + 30, end);

    ASSERT_EQ(
        player.Run({"--load", "last", "--frames", "400", "--audio-wav", (temp_ / "second.wav").string()}), 0)
        << player.Log();
    const std::vector<double> second = FrameLevels(temp_ / "second.wav");
    const int again = FirstFrame(second, 0, true);
    ASSERT_GE(again, 0) << "the rain is restored";
    const int secondEnd = int(second.size()) - 2;
    const int secondGap = FirstFrame(second, again, false);
    EXPECT_TRUE(secondGap == -1 || secondGap >= secondEnd) << "and loops on, gap at " << secondGap;
    // The music volume (40 %) scales it, as before the save; at the effects' (60 %) it would be
    // half as loud again.
    EXPECT_NEAR(MeanLevel(second, again + 30, secondEnd) / before, 1.0, 0.12);
}

}  // namespace
}  // namespace rinto::test
