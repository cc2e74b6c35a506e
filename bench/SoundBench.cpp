// Costs of the sound path: decoding against real time, the mixer per second of output, and the
// demo game's own sounds decoded and mixed together as a scene plays them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "OggEncoder.h"
#include "SysSeWriter.h"
#include "host/audio/NullAudioDevice.h"
#include "rinto/BuildConfig.h"
#include "sound/Audio.h"
#include "sound/AudioMixer.h"
#include "sound/StreamSound.h"
#include "sound/SystemSound.h"
#include "sound/SystemSoundDecoder.h"
#include "sound/VorbisDecoder.h"
#include "storage/File.h"
#include "storage/FileInputStream.h"
#include "storage/MemoryInputStream.h"
#include "storage/Mount.h"

namespace rinto {
namespace {

// Sixty seconds of a stereo piece at 44.1 kHz: chords with a little noise, encoded at quality 5.
const std::vector<uint8_t>& Piece() {
    static const std::vector<uint8_t> bytes = [] {
        constexpr unsigned kRate = 44100;
        constexpr size_t kFrames = kRate * 60;
        std::vector<float> samples(kFrames * 2);
        uint32_t noise = 1;
        for (size_t i = 0; i < kFrames; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double chord = std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277.2 * t) +
                                 std::sin(2 * M_PI * 329.6 * t * (1 + 0.001 * std::sin(t)));
            for (int c = 0; c < 2; ++c) {
                noise = noise * 1664525u + 1013904223u;
                samples[i * 2 + c] =
                    static_cast<float>(0.2 * chord + 0.02 * ((noise >> 8) / 16777216.0 - 0.5));
            }
        }
        tool::OggEncoder::Options options;
        options.quality = 0.5f;
        std::vector<uint8_t> out;
        std::string error;
        tool::OggEncoder::Encode(samples.data(), kFrames, 2, kRate, options, &out, &error);
        return out;
    }();
    return bytes;
}

void BM_DecodeSixtySecondStereo(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Piece();
    std::vector<char> buffer(44100);  // a quarter second of 16-bit stereo, as streams decode it
    uint64_t frames = 0;
    for (auto _ : state) {
        MemoryInputStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        VorbisDecoder decoder;
        if (!decoder.Open(&stream)) {
            state.SkipWithError("the piece does not open");
            return;
        }
        for (long n; (n = decoder.Read(buffer.data(), static_cast<int>(buffer.size()))) > 0;) frames += n / 4;
    }
    // Seconds of sound decoded per second: how many times faster than real time.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(frames) / 44100, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeSixtySecondStereo)->Unit(benchmark::kMillisecond);

// Keeps its player fed with the same buffer for ever.
class Looper : public Audio::Mixer::Listener {
public:
    Looper(Audio::Mixer& mixer, unsigned channels, unsigned rate) : mixer_(mixer), channels_(channels) {
        samples_.resize(rate / 4 * channels);
        for (size_t i = 0; i < samples_.size(); ++i)
            samples_[i] = static_cast<int16_t>(8000 * std::sin(i * 0.01));
        id_ = mixer.CreatePlayer(channels, rate, 8, this);
    }
    Audio::Mixer::PlayerId Id() const { return id_; }
    void Feed() { mixer_.Enqueue(id_, samples_.data(), static_cast<unsigned>(samples_.size() / channels_)); }
    void OnBufferDone() override { Feed(); }

private:
    Audio::Mixer& mixer_;
    unsigned channels_;
    std::vector<int16_t> samples_;
    Audio::Mixer::PlayerId id_ = 0;
};

// Eight voices as a scene has them: music, effects, voices; several rates, two of them pitched,
// panned and attenuated, into a 48 kHz device in 1024-frame periods.
void BM_MixEightVoices(benchmark::State& state) {
    constexpr unsigned kOutputRate = 48000;
    Audio::Mixer mixer(kOutputRate);
    struct Setup {
        unsigned channels, rate;
        int permille, pan, millibels;
    } setups[] = {{2, 44100, 1000, 0, 0},      {2, 48000, 1000, 0, -600}, {1, 22050, 1000, -500, 0},
                  {1, 44100, 1200, 300, -300}, {2, 32000, 1000, 800, 0},  {1, 48000, 1000, 0, -1200},
                  {2, 44100, 900, -200, -100}, {1, 24000, 1000, 1000, 0}};
    std::vector<std::unique_ptr<Looper>> loopers;
    for (const Setup& setup : setups) {
        auto looper = std::make_unique<Looper>(mixer, setup.channels, setup.rate);
        mixer.SetPlaybackRate(looper->Id(), setup.permille);
        mixer.SetStereoPosition(looper->Id(), setup.pan);
        mixer.SetLevel(looper->Id(), setup.millibels);
        looper->Feed();
        looper->Feed();
        mixer.SetPlayState(looper->Id(), Audio::Mixer::PLAYSTATE_PLAYING);
        loopers.push_back(std::move(looper));
    }

    std::vector<int16_t> out(1024 * 2);
    double audioSeconds = 0;
    for (auto _ : state) {
        for (unsigned frames = 0; frames < kOutputRate; frames += 1024) mixer.Render(out.data(), 1024);
        audioSeconds += 1024.0 * ((kOutputRate + 1023) / 1024) / kOutputRate;
        benchmark::DoNotOptimize(out.data());
    }
    // Percent of one core per second of output.
    state.counters["core_percent"] =
        benchmark::Counter(audioSeconds / 100, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixEightVoices)->Unit(benchmark::kMicrosecond);

// The demo's music, a voice and four effects at once, streamed from the built archives through
// the reader thread, decoded on their own threads and mixed into a 48 kHz device in 1024-frame
// periods. Every stream loops, so each second of output keeps all six decoding: more than a
// scene asks for, where effects are short. The clock is virtual and the process's CPU time is
// measured, so the decoders' threads count and waiting does not.
void BM_DemoSceneSound(benchmark::State& state) {
    constexpr unsigned kOutputRate = 48000;
    const char* const paths[] = {"/bgm/theme.ogg", "/voice/ka0003.ogg", "/se/chime.ogg",
                                 "/se/knock.ogg",  "/se/steps.ogg",     "/se/sparkle.ogg"};
    auto device = std::make_unique<host::NullAudioDevice>();
    host::NullAudioDevice* clock = device.get();
    if (!Audio::Initialize(std::move(device))) {
        state.SkipWithError("the null audio device does not start");
        return;
    }
    File::Initialize();
    MountAll(RINTO_DEFAULT_ASSET_DIR);
    std::vector<std::unique_ptr<StreamSound>> sounds;
    for (const char* path : paths) {
        if (!File::Exist(path)) {
            state.SkipWithError(
                (std::string(path) + " is not in the demo's archives (build rinto-game-assets)").c_str());
            break;
        }
        sounds.push_back(std::make_unique<StreamSound>(std::make_unique<FileInputStream>(path), 0u));
        sounds.back()->SetVolume(0.5f);
        sounds.back()->Start();
    }
    double audioSeconds = 0;
    if (sounds.size() == std::size(paths)) {
        for (auto _ : state) {
            for (unsigned frames = 0; frames < kOutputRate; frames += 1024) {
                if (!StreamSound::WaitAllBuffered(std::chrono::seconds(20))) {
                    state.SkipWithError("a decoder fell behind for 20 s");
                    break;
                }
                clock->Advance(1024);
            }
            audioSeconds += 1024.0 * ((kOutputRate + 1023) / 1024) / kOutputRate;
        }
        bool playing = true;
        for (const auto& sound : sounds) playing = playing && sound->IsPlaying();
        if (!playing) state.SkipWithError("a stream stopped playing");
    }
    sounds.clear();
    File::Finalize();
    Audio::Finalize();
    // Percent of one core per second of output.
    state.counters["core_percent"] =
        benchmark::Counter(audioSeconds / 100, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DemoSceneSound)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Ten seconds of a stereo 44.1 kHz bank sound, decoded in the players' 2400-frame buffers.
void BM_DecodeSystemSound(benchmark::State& state) {
    constexpr unsigned kRate = 44100;
    std::vector<int16_t> samples(kRate * 10 * 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(9000 * std::sin(i * 0.013));
    std::vector<uint8_t> bytes;
    std::string error;
    if (!tool::SysSeWriter::Build({{"Long", 2, kRate, samples}}, &bytes, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const SystemSound bank(bytes.data(), static_cast<unsigned>(bytes.size()));
    const SystemSound::Entry& entry = bank.GetEntries()[0];
    std::vector<int16_t> buffer(2400 * 2);
    uint64_t frames = 0;
    for (auto _ : state) {
        SystemSoundDecoder decoder(entry.sound, entry.bytes);
        while (!decoder.IsEnd()) frames += decoder.Decode(buffer.data(), 2400);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(frames) / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeSystemSound)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rinto
