/*
 * Sounds are synthesised in memory, packed into a bank by the writer, then read back through the
 * decoder or played through a null audio device. The decoder tests set its arithmetic against
 * values worked out by hand. The playback tests use decoded samples as the reference and compare
 * them with what the device returns from Advance, so playback errors stay separate from coding
 * loss. Time moves in these tests when Advance is called, and volume comes from the global save
 * data, which the fixture drops after a test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "SysSeWriter.h"
#include "save/SaveData.h"
#include "sound/AudioTestSupport.h"
#include "sound/SystemSound.h"
#include "sound/SystemSoundDecoder.h"

namespace rinto::test {
namespace {

using Decoder = SystemSoundDecoder;

// Channel c gets c + 1 times the base frequency: with hz = 300 the left side carries 300 Hz and
// the right 600 Hz. Swapped or duplicated channels therefore show up in a sample comparison.
// Samples are interleaved by frame.
std::vector<int16_t> Tone(size_t frames, unsigned channels, double hz, unsigned rate) {
    std::vector<int16_t> samples(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        for (unsigned c = 0; c < channels; ++c) {
            samples[i * channels + c] = static_cast<int16_t>(
                12000 * std::sin(2 * M_PI * hz * (c + 1) * static_cast<double>(i) / rate));
        }
    }
    return samples;
}

std::vector<uint8_t> Bank(const std::vector<tool::SysSeWriter::Sound>& sounds) {
    std::vector<uint8_t> bytes;
    std::string error;
    // EXPECT is used here because ASSERT needs a function returning void. After a failure the
    // caller carries on with whatever bytes were written.
    EXPECT_TRUE(tool::SysSeWriter::Build(sounds, &bytes, &error)) << error;
    return bytes;
}

// The decoder's own end flag drives the loop, so a sound that cannot be decoded has to report its
// end for this to return. The chunk has room for 2400 frames of two channels, and the count from
// Decode is in frames, hence the multiplication before copying.
std::vector<int16_t> DecodeAll(const SystemSound::Entry& entry) {
    Decoder decoder(entry.sound, entry.bytes);
    std::vector<int16_t> samples, chunk(2400 * 2);
    while (!decoder.IsEnd()) {
        const unsigned frames = decoder.Decode(chunk.data(), 2400);
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + frames * decoder.GetChannels());
    }
    return samples;
}

TEST(SystemSoundDecoderTest, DecodesBlocksWithTheFiveFilters) {
    // History lists the newest sample first. A header holds the filter in its high nibble and the
    // shift in its low one: 0x22 with nibble 1 gives 1 << 2 = 4, plus (115 * 100 - 52 * 50 + 32) /
    // 64 = 139, so 143, which then feeds the second sample. For the history of -1, (-60 + 32) / 64
    // is 0 by division, where an arithmetic right shift would give -1. In the clamped rows 7 << 15
    // is far beyond 16 bits.
    struct Case {
        const char* name;
        uint8_t header;
        uint8_t firstByte;  // the first two nibbles, low first
        Decoder::History history;
        int16_t first, second;
    } cases[] = {
        {"filter 0 adds nothing", 0x00, 0x73, {500, 400}, 3, 7},
        {"shift scales the nibble", 0x04, 0x8F, {0, 0}, -16, -128},
        {"filter 1 keeps 60/64 of the last", 0x10, 0x00, {640, 0}, 600, 563},
        {"filter 2", 0x22, 0x01, {100, 50}, 4 + 139, (115 * 143 - 52 * 100 + 32) / 64},
        {"division truncates towards zero", 0x10, 0x00, {-1, 0}, 0, 0},
        {"filter 4 with a negative history",
         0x40,
         0x00,
         {-1000, -1000},
         -968,
         (122 * -968 + 60 * 1000 + 32) / 64},
        {"clamped high", 0x0F, 0x77, {0, 0}, 32767, 32767},
        {"clamped low", 0x0F, 0x88, {0, 0}, -32768, -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t block[16] = {c.header, c.firstByte};
        Decoder::History history = c.history;
        // One header byte leaves 15 bytes of nibbles in a 16-byte block, which makes 30 samples.
        int16_t out[30];
        ASSERT_TRUE(Decoder::DecodeBlock(block, history, out, 1));
        EXPECT_EQ(out[0], c.first);
        EXPECT_EQ(out[1], c.second);
        // The last two outputs must be carried over, newest first, because the next block predicts
        // from them.
        EXPECT_EQ(history.previous1, out[29]);
        EXPECT_EQ(history.previous2, out[28]);
    }
    // Filter 5 is one past the last valid filter. The block is refused, and the previous sample
    // must survive the refusal.
    uint8_t bad[16] = {0x50};
    Decoder::History history{7, 7};
    int16_t out[30] = {};
    EXPECT_FALSE(Decoder::DecodeBlock(bad, history, out, 1));
    EXPECT_EQ(history.previous1, 7);
}

TEST(SystemSoundWriterTest, ChoosesFiltersThatFollowTheInputClosely) {
    const std::vector<int16_t> input = Tone(4410, 2, 440, 44100);
    const std::vector<uint8_t> bytes = Bank({{"Tone", 2, 44100, input}});
    const SystemSound bank(bytes.data(), static_cast<unsigned>(bytes.size()));
    ASSERT_EQ(bank.GetEntries().size(), 1u);
    const std::vector<int16_t> decoded = DecodeAll(bank.GetEntries()[0]);
    ASSERT_EQ(decoded.size(), input.size());
    double signal = 0, noise = 0;
    for (size_t i = 0; i < input.size(); ++i) {
        signal += double(input[i]) * input[i];
        noise += double(input[i] - decoded[i]) * (input[i] - decoded[i]);
    }
    // 30 dB means the squared error sums to less than a thousandth of the squared signal. The
    // coding is lossy, so the samples themselves cannot be compared for equality.
    EXPECT_GT(10 * std::log10(signal / noise), 30.0) << "signal to noise in dB";
}

class SystemSoundTest : public NullAudioTest {
protected:
    void TearDown() override {
        // The system volume lives in this global, so a value left behind would scale the sounds of
        // a later test.
        g_saveData.reset();
        NullAudioTest::TearDown();
    }
};

TEST_F(SystemSoundTest, PlaysEveryFrameOnceThroughRefillsFromTheAudioThread) {
    // The lengths sit around block edges: 35 frames need a second block of which 5 samples per
    // channel are used, 2400 fills its blocks exactly, and 2401 needs one more block for a single
    // frame. The bank uses the device's rate, so no resampling stands between the decoded and the
    // heard samples.
    struct Case {
        unsigned channels;
        size_t frames;
    } cases[] = {{2, 35}, {1, 1}, {1, 2400}, {2, 2401}, {1, 12345}, {2, 7200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels, " << c.frames << " frames");
        const std::vector<uint8_t> bytes =
            Bank({{"Select", c.channels, kRate, Tone(c.frames, c.channels, 300, kRate)}});
        SystemSound bank(bytes.data(), static_cast<unsigned>(bytes.size()));
        const std::vector<int16_t> decoded = DecodeAll(bank.GetEntries()[0]);
        ASSERT_EQ(decoded.size(), c.frames * c.channels);
        ASSERT_TRUE(bank.Play(SYSSE_DECIDE, 1.0f));
        EXPECT_EQ(bank.GetPlayingCount(), 1u);
        // The extra 1000 frames give room to see that nothing is repeated after the end and that
        // the finished sound leaves the playing count.
        const std::vector<int16_t> heard = Advance(static_cast<unsigned>(c.frames) + 1000);
        for (size_t i = 0; i < c.frames; ++i) {
            if (c.channels == 2) {
                ASSERT_EQ(heard[i * 2], decoded[i * 2]) << i;
                ASSERT_EQ(heard[i * 2 + 1], decoded[i * 2 + 1]) << i;
            } else {
                // Mono is panned to the centre with constant power.
                ASSERT_NEAR(heard[i * 2], decoded[i] * std::sqrt(0.5), 1.0) << i;
            }
        }
        // The device output is stereo even for a mono sound, so the tail begins at twice the frame
        // count.
        for (size_t i = c.frames * 2; i < heard.size(); ++i) ASSERT_EQ(heard[i], 0) << i / 2;
        EXPECT_EQ(bank.GetPlayingCount(), 0u);
    }
}

TEST_F(SystemSoundTest, OverlapsRepeatsAndScalesBySystemVolume) {
    const std::vector<uint8_t> bytes = Bank({{"Cursor", 2, kRate, std::vector<int16_t>(2000, 8000)},
                                             {"Fail", 2, kRate, std::vector<int16_t>(10, 1)}});
    SystemSound bank(bytes.data(), static_cast<unsigned>(bytes.size()));
    // The input is constant, so one decoded sample from the middle, frame 250 on the left, can
    // stand for the level.
    const int16_t level = DecodeAll(*bank.Find("Cursor"))[500];
    EXPECT_FALSE(bank.Play("Nothing", 1.0f));
    // Names are matched with their case: "Cursor" is in the bank, "cursor" is not.
    EXPECT_FALSE(bank.Play("cursor", 1.0f));
    ASSERT_TRUE(bank.Play(SYSSE_MOVE, 1.0f));
    ASSERT_TRUE(bank.Play(SYSSE_MOVE, 1.0f));
    // 500 % 300 * 2 is 400, the left sample of frame 200. Two copies of a level near 8000 must add
    // up to about 16000, which shows that a repeat overlaps the first sound and does not restart
    // it.
    EXPECT_NEAR(Advance(300)[500 % 300 * 2], 2 * level, 2);
    bank.StopAll();
    EXPECT_EQ(bank.GetPlayingCount(), 0u);
    EXPECT_EQ(Advance(10)[0], 0);

    g_saveData = std::make_unique<SaveData>();
    g_saveData->config.systemVolume = 50;
    ASSERT_TRUE(bank.Play(SYSSE_MOVE, 3.0f));  // clamped to 1
    EXPECT_NEAR(Advance(300)[200 * 2], level / 2, 2);
    // The sound before this one has used 300 of its 2000 frames, so both are still running after
    // the next 100.
    ASSERT_TRUE(bank.Play(SYSSE_MOVE, 0.5f));
    Advance(100);
    EXPECT_EQ(bank.GetPlayingCount(), 2u);
}

TEST_F(SystemSoundTest, DamagedBanksPlayOnlyWhatTheyHold) {
    const std::vector<uint8_t> good = Bank({{"Menu", 1, kRate, Tone(300, 1, 200, kRate)}});
    auto entryOffset = [&](const std::vector<uint8_t>& bytes) {
        // The first entry keeps its name in bytes 12 to 27 and the offset of its sound in bytes 28
        // to 31, low byte first.
        return bytes[28] | bytes[29] << 8 | bytes[30] << 16 | bytes[31] << 24;
    };
    // 300 mono frames are 10 blocks, 160 bytes, behind a 16-byte sound header. Cutting 100 bytes
    // leaves 60, which holds 3 whole blocks or 90 frames. A bad third block leaves the first two,
    // 60 frames. A sound with three channels stays listed but yields no frames.
    struct Case {
        const char* name;
        void (*damage)(std::vector<uint8_t>&, int soundOffset);
        bool listed;
        size_t frames;
    } cases[] = {
        {"intact", [](std::vector<uint8_t>&, int) {}, true, 300},
        {"count larger than the file",
         [](std::vector<uint8_t>& b, int) {
             b[8] = 0xFF;
             b[9] = 0xFF;
         },
         true, 300},
        {"sound past the end", [](std::vector<uint8_t>& b, int) { b[31] = 0x7F; }, false, 0},
        {"three channels", [](std::vector<uint8_t>& b, int at) { b[at + 8] = 3; }, true, 0},
        {"frames beyond the blocks", [](std::vector<uint8_t>& b, int at) { b[at + 13] = 0x70; }, true, 300},
        {"size beyond the file", [](std::vector<uint8_t>& b, int at) { b[at + 6] = 0x70; }, true, 300},
        {"file cut inside the blocks", [](std::vector<uint8_t>& b, int) { b.resize(b.size() - 100); }, true,
         90},
        {"bad filter in the third block", [](std::vector<uint8_t>& b, int at) { b[at + 16 + 32] = 0x70; },
         true, 60},
        {"name without its NUL", [](std::vector<uint8_t>& b, int) { std::memset(&b[12], 'M', 16); }, false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes, entryOffset(good));
        SystemSound bank(bytes.data(), static_cast<unsigned>(bytes.size()));
        EXPECT_EQ(bank.Find("Menu") != nullptr, c.listed);
        if (!c.listed) continue;
        EXPECT_EQ(DecodeAll(*bank.Find("Menu")).size(), c.frames);
        EXPECT_TRUE(bank.Play("Menu", 1.0f));
        const std::vector<int16_t> heard = Advance(1000);
        size_t last = 0;
        for (size_t i = 0; i < heard.size() / 2; ++i) {
            if (heard[i * 2] != 0) last = i + 1;
        }
        // The comparison is not for equality, as the last samples of a tone may themselves be
        // zero.
        EXPECT_LE(last, c.frames);
        EXPECT_EQ(bank.GetPlayingCount(), 0u);
    }
    SystemSound empty(nullptr, 0);
    EXPECT_FALSE(empty.Play("Menu", 1.0f));
    // Four bytes end before the sound count at byte 8, so the bank must come out empty without
    // reading it.
    const uint8_t shortBank[4] = {};
    SystemSound tiny(shortBank, sizeof(shortBank));
    EXPECT_TRUE(tiny.GetEntries().empty());
}

TEST_F(SystemSoundTest, PlaySysSoundNeedsTheBank) {
    g_sysSound.reset();
    EXPECT_FALSE(PlaySysSound(SYSSE_CANCEL, 1.0f));
    const std::vector<uint8_t> bytes = Bank({{"Cancel", 1, kRate, std::vector<int16_t>(100, 100)}});
    g_sysSound = std::make_unique<SystemSound>(bytes.data(), static_cast<unsigned>(bytes.size()));
    // The bank holds "Cancel" and nothing else, so this succeeds because both constants lead to
    // that one sound.
    EXPECT_TRUE(PlaySysSound(SYSSE_AUTOSKIP_OFF, 1.0f));
    g_sysSound.reset();
}

// Menus play and stop on the main thread while the audio thread refills.
TEST_F(SystemSoundTest, PlayAndStopRaceTheAudioThreadSafely) {
    // No samples are checked here. 20000 frames last for about 78 steps of 256, long enough for
    // sounds to be refilling while others start and stop.
    const std::vector<uint8_t> bytes = Bank({{"Select", 2, kRate, Tone(20000, 2, 300, kRate)}});
    SystemSound bank(bytes.data(), static_cast<unsigned>(bytes.size()));
    std::atomic<bool> running{true};
    std::thread audio([&] {
        while (running) {
            device_->Advance(256);
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 200; ++i) {
        bank.Play(SYSSE_DECIDE, 1.0f);
        // Stops come right after a start, at i = 0, 7, 14 and so on, and up to seven sounds can
        // overlap in between.
        if (i % 7 == 0) bank.StopAll();
        std::this_thread::yield();
    }
    running = false;
    // The thread uses the bank's device and the running flag by reference, and destroying a
    // std::thread that was not joined ends the program.
    audio.join();
}

}  // namespace
}  // namespace rinto::test
