/*
 * Drives the null and SDL audio devices with a source that counts upward, so pulled audio can be
 * checked by value and by amount. A null device without its own clock mixes only on Advance
 * between Start and Stop, and its WAV file is read back afterwards. The real-time and SDL tests
 * are pulled from another thread and wait on the source's condition variable instead of sleeping
 * for a guessed time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "host/audio/NullAudioDevice.h"
#include "host/audio/SdlAudioDevice.h"
#include "support/TempDir.h"

namespace rinto::test {
namespace {

// Counts up, one sample per call to Render per channel, and lets a test wait for the first call.
class RampSource : public Audio::Device::Source {
public:
    // Output is interleaved stereo, hence two samples per frame. Only the rendering thread touches
    // next, so the lock covers just the count that the waiting test reads.
    void Render(int16_t* out, unsigned frames) override {
        for (unsigned i = 0; i < frames * 2; ++i) out[i] = static_cast<int16_t>(next++);
        std::lock_guard<std::mutex> lock(mutex);
        rendered += frames;
        condition.notify_all();
    }
    // The predicate also covers frames rendered before the wait began. Returns false if 10 seconds
    // pass first.
    bool WaitForFrames(uint64_t frames) {
        std::unique_lock<std::mutex> lock(mutex);
        return condition.wait_for(lock, std::chrono::seconds(10), [&] { return rendered >= frames; });
    }
    int next = 0;
    std::mutex mutex;
    std::condition_variable condition;
    uint64_t rendered = 0;
};

// Assembles a little-endian value, starting from its highest byte at offset + 3.
uint32_t Read32(const std::vector<char>& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

TEST(NullAudioDeviceTest, RecordsWhatItMixesToAWavFile) {
    const TempDir temp("rinto-null-device");
    const std::filesystem::path path = temp / "mix.wav";
    host::NullAudioDevice::Options options;
    options.rate = 22050;
    options.wavPath = path.string();
    RampSource source;
    {
        // The inner scope destroys the device before the file is opened for reading, so the file
        // is complete by then.
        host::NullAudioDevice device(options);
        device.Advance(10);  // before Start: nothing
        ASSERT_TRUE(device.Start(&source));
        std::vector<int16_t> mixed;
        device.Advance(1000, &mixed);
        ASSERT_EQ(mixed.size(), 2000u);
        EXPECT_EQ(mixed[1999], 1999);
        EXPECT_EQ(device.GetFramesMixed(), 1000u);
        device.Stop();
        device.Advance(10);
    }
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A 44-byte header, then 1000 frames of two 2-byte samples.
    ASSERT_EQ(bytes.size(), 44u + 4000u);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    // A RIFF size leaves out the first 8 bytes of the file: 4044 - 8 = 4036.
    EXPECT_EQ(Read32(bytes, 4), 36u + 4000u);
    EXPECT_EQ(Read32(bytes, 24), 22050u);
    EXPECT_EQ(Read32(bytes, 40), 4000u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[44 + 2 * 1999]) | (static_cast<uint8_t>(bytes[45 + 2 * 1999]) << 8),
              1999);
    std::filesystem::remove(path);
}

TEST(NullAudioDeviceTest, RealTimeClockPullsOnItsOwnThread) {
    host::NullAudioDevice::Options options;
    options.realTime = true;
    host::NullAudioDevice device(options);
    RampSource source;
    ASSERT_TRUE(device.Start(&source));
    device.Advance(100000);  // ignored: the clock is its own
    EXPECT_TRUE(source.WaitForFrames(480));
    device.Stop();
    const uint64_t rendered = device.GetFramesMixed();
    // Far fewer frames than the ignored Advance asked for, which shows that it mixed nothing.
    EXPECT_LT(rendered, 100000u);
}

// SDL's dummy driver stands in for a sound card.
TEST(SdlAudioDeviceTest, PullsFromItsSourceOnceStarted) {
    // The last argument 0 keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<host::SdlAudioDevice> device = host::SdlAudioDevice::Open(48000);
    if (!device) GTEST_SKIP() << "no SDL audio driver on this machine";
    EXPECT_GT(device->GetRate(), 0u);
    RampSource source;
    ASSERT_TRUE(device->Start(&source));
    EXPECT_TRUE(source.WaitForFrames(1));
    device->Stop();
    // Stop is final: the device cannot be started again.
    EXPECT_FALSE(device->Start(&source));
}

}  // namespace
}  // namespace rinto::test
