// The demo game's sounds as the build made them, read through the archives the player mounts:
// every file the runtime asks for is there, the music's loop has no seam, the bank plays the
// menus' sounds, and each voice moves the mouth with its syllables.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "rinto/BuildConfig.h"
#include "sound/AudioTestSupport.h"
#include "sound/StreamSound.h"
#include "sound/SystemSound.h"
#include "sound/SystemVoice.h"
#include "sound/VorbisDecoder.h"
#include "storage/File.h"
#include "storage/FileInputStream.h"
#include "storage/MemoryInputStream.h"
#include "storage/Mount.h"

namespace rinto::test {
namespace {

constexpr auto kTimeout = std::chrono::seconds(20);
// Where the generator leaves each voice's syllable marks beside its WAV file.
const std::filesystem::path kSoundWork = std::filesystem::path(RINTO_BINARY_DIR) / "game/work/sound-wav";

class DemoSoundsTest : public NullAudioTest {
protected:
    void SetUp() override {
        NullAudioTest::SetUp();
        File::Initialize();
        MountAll(RINTO_DEFAULT_ASSET_DIR);
        ASSERT_TRUE(File::Exist("/sysse.bin"))
            << "the demo's archives are not in " << RINTO_DEFAULT_ASSET_DIR << " (build rinto-game-assets)";
    }
    void TearDown() override {
        File::Finalize();
        NullAudioTest::TearDown();
    }

    static std::vector<uint8_t> ReadWhole(const std::string& path) {
        FileInputStream stream(path.c_str());
        std::vector<uint8_t> bytes(stream.Size());
        if (!bytes.empty()) bytes.resize(stream.Read(bytes.data(), static_cast<u32>(bytes.size())));
        return bytes;
    }
};

TEST_F(DemoSoundsTest, EverySystemVoiceOfTheTableIsInTheArchives) {
    for (int situation = 0; situation < kSysVoiceSituations; ++situation) {
        for (int character = 0; character < kSysVoiceCharacters; ++character) {
            const std::string path =
                std::string("/voice/sys/") + GetSysVoiceName(situation, character) + ".ogg";
            EXPECT_TRUE(File::Exist(path.c_str())) << path;
        }
    }
}

TEST_F(DemoSoundsTest, TheBankPlaysEveryMenuSound) {
    const std::vector<uint8_t> bank = ReadWhole("/sysse.bin");
    SystemSound sounds(bank.data(), static_cast<unsigned>(bank.size()));
    for (const char* name : {SYSSE_DECIDE, SYSSE_MOVE, SYSSE_ERROR, SYSSE_CANCEL, SYSSE_MENU}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(sounds.Play(name, 1.0f));
        const std::vector<int16_t> heard = Advance(kRate / 10);
        int peak = 0;
        for (int16_t sample : heard) peak = std::max(peak, std::abs(int{sample}));
        EXPECT_GT(peak, 8000) << "the sound is (nearly) silent";
        sounds.StopAll();
    }
}

// A loop that jumps between unrelated samples clicks on every repeat, in every piece.
TEST_F(DemoSoundsTest, TheMusicLoopsWithoutASeam) {
    for (const char* name : {"theme", "ame", "room", "hills", "cherry", "promise", "petals", "wind", "moon",
                             "sketch", "ending", "unrest"}) {
        const std::string path = std::string("/bgm/") + name + ".ogg";
        SCOPED_TRACE(path);
        const std::vector<uint8_t> bytes = ReadWhole(path);
        ASSERT_FALSE(bytes.empty());
        MemoryInputStream stream(bytes.data(), static_cast<u32>(bytes.size()));
        VorbisDecoder decoder;
        ASSERT_TRUE(decoder.Open(&stream));
        const std::optional<uint64_t> loopStart = decoder.FindNumberComment("LOOPSTART=");
        const std::optional<uint64_t> loopLength = decoder.FindNumberComment("LOOPLENGTH=");
        ASSERT_TRUE(loopStart && loopLength);
        ASSERT_GT(*loopStart, 0u) << "the piece has an intro before its loop";
        const uint64_t loopEnd = *loopStart + *loopLength;
        ASSERT_LE(loopEnd, decoder.GetTotalFrames());
        std::vector<int16_t> samples;
        std::vector<int16_t> chunk(8192);
        for (long n; (n = decoder.Read(chunk.data(), static_cast<int>(chunk.size() * 2))) > 0;)
            samples.insert(samples.end(), chunk.begin(), chunk.begin() + n / 2);
        ASSERT_GE(samples.size(), loopEnd * 2);
        EXPECT_GT(*loopLength, 20u * 44100 / 2) << "a loop of at least ten seconds";

        // The step across the loop point against the steps around it, on each side.
        for (int c = 0; c < 2; ++c) {
            auto at = [&](uint64_t frame) { return static_cast<int>(samples[frame * 2 + c]); };
            int largestStep = 0;
            for (uint64_t i = 0; i < 64; ++i) {
                largestStep = std::max(largestStep, std::abs(at(loopEnd - 64 + i) - at(loopEnd - 65 + i)));
                largestStep = std::max(largestStep, std::abs(at(*loopStart + i + 1) - at(*loopStart + i)));
            }
            const int seam = std::abs(at(*loopStart) - at(loopEnd - 1));
            EXPECT_LE(seam, 2 * largestStep + 200) << "channel " << c;
        }
    }
}

struct Mark {
    bool pause;
    double startMs;
    double endMs;
    std::string text;
};

std::vector<Mark> ReadMarks(const std::filesystem::path& path) {
    std::vector<Mark> marks;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string kind, text;
        double start = 0, end = 0;
        words >> kind >> start >> end >> text;
        marks.push_back({kind == "pause", start * 1000, end * 1000, text});
    }
    return marks;
}

// Mouth levels of 50 ms windows; a window's level needs the one before it to settle.
constexpr double kWindowMs = 50;

TEST_F(DemoSoundsTest, EveryVoiceOpensTheMouthOnItsSyllablesAndClosesItInItsPauses) {
    int voices = 0;
    for (const char* speaker : {"voice-ka", "voice-ke"}) {
        std::vector<std::filesystem::path> markFiles;
        for (const auto& entry : std::filesystem::directory_iterator(kSoundWork / speaker))
            if (entry.path().extension() == ".marks") markFiles.push_back(entry.path());
        std::sort(markFiles.begin(), markFiles.end());
        EXPECT_FALSE(markFiles.empty()) << "no lines of " << speaker;
        for (const std::filesystem::path& markFile : markFiles) {
            const std::string name = markFile.stem().string();
            SCOPED_TRACE(name);
            ++voices;
            const std::vector<Mark> marks = ReadMarks(markFile);
            ASSERT_GE(marks.size(), 3u);
            const std::string path = "/voice/" + name + ".ogg";
            ASSERT_TRUE(File::Exist(path.c_str()));

            // Played as the voice player plays it: streamed from the archive in range mode.
            StreamSound sound(std::make_unique<FileInputStream>(path.c_str()), 0.0f,
                              std::numeric_limits<float>::infinity());
            sound.Start();
            ASSERT_TRUE(sound.WaitUntilBuffered(kTimeout));
            const size_t windows = static_cast<size_t>(marks.back().endMs / kWindowMs);
            std::vector<int> mouth;
            // Each window is read in its middle.
            device_->Advance(kRate / 40);
            for (size_t w = 0; w < windows; ++w) {
                mouth.push_back(sound.GetCurrentMouth());
                ASSERT_TRUE(sound.WaitUntilBuffered(kTimeout));
                device_->Advance(kRate / 20);
            }

            std::string shown;
            for (int level : mouth) shown += static_cast<char>('0' + level);
            SCOPED_TRACE("mouth by 50 ms: " + shown);
            // Settled pauses: the window and the one before it lie in the pause, clear of the
            // codec's smear around the syllables.
            for (const Mark& mark : marks) {
                if (!mark.pause) continue;
                for (size_t w = 0; w < windows; ++w) {
                    const double from = std::max(0.0, (static_cast<double>(w) - 1) * kWindowMs);
                    const double to = (static_cast<double>(w) + 1) * kWindowMs;
                    if (from >= mark.startMs + 20 && to <= mark.endMs - 30) {
                        EXPECT_EQ(mouth[w], 0)
                            << "window " << w << " in the pause at " << mark.startMs << " ms";
                    }
                }
            }
            // Phrases: runs of syllables between pauses. Each opens the mouth fully, and the mouth
            // is open through most of it (nasals and closures of consonants may shut it briefly).
            size_t first = 0;
            while (first < marks.size()) {
                if (marks[first].pause) {
                    ++first;
                    continue;
                }
                size_t last = first;
                while (last + 1 < marks.size() && !marks[last + 1].pause) ++last;
                const double startMs = marks[first].startMs, endMs = marks[last].endMs;
                int open = 0, wide = 0, inside = 0;
                for (size_t w = 0; w < windows; ++w) {
                    const double from = static_cast<double>(w) * kWindowMs;
                    if (from < startMs || from + kWindowMs > endMs) continue;
                    ++inside;
                    open += mouth[w] > 0;
                    wide += mouth[w] == 2;
                }
                EXPECT_GT(wide, 0) << "the phrase at " << startMs << " ms never opens the mouth fully";
                EXPECT_GE(open * 10, inside * 6)
                    << "the phrase at " << startMs << " ms: " << open << " of " << inside << " windows open";
                // Every syllable with a vowel opens the mouth while it lasts.
                for (size_t s = first; s <= last; ++s) {
                    if (marks[s].text == "n") continue;
                    bool opened = false;
                    for (size_t w = 0; w < windows; ++w) {
                        const double from = static_cast<double>(w) * kWindowMs;
                        if (from + kWindowMs > marks[s].startMs && from < marks[s].endMs)
                            opened |= mouth[w] > 0;
                    }
                    EXPECT_TRUE(opened)
                        << "syllable " << marks[s].text << " at " << marks[s].startMs << " ms";
                }
                first = last + 1;
            }
        }
    }
    EXPECT_GE(voices, 2);
}

}  // namespace
}  // namespace rinto::test
