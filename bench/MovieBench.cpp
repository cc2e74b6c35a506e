// The demo's opening movie (960 x 540, 30 pictures a second) from its archive: the decoder's cost
// per picture, the upload of one picture into the external-image texture, and a real-time play
// through the runtime's Movie, which reports the share of one core the whole playback takes and
// the longest time an update on the GL thread spent in the movie.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Settings.h"
#include "graphics/Shaders.h"
#include "host/OffscreenContext.h"
#include "host/audio/NullAudioDevice.h"
#include "host/movie/MovieDecoder.h"
#include "host/movie/MovieFrameTexture.h"
#include "host/movie/MovieInput.h"
#include "sound/Audio.h"
#include "sound/DesktopMovie.h"
#include "storage/File.h"

namespace rinto {
namespace {

constexpr const char* kMoviePath = "/movie/op.mp4";

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The context, the programs and the mounted movie archive, made once.
class MovieSetup {
public:
    static MovieSetup* Get() {
        // The reader thread must be stopped before the process exits; the context is left to it.
        static struct Files {
            Files() { File::Initialize(); }
            ~Files() { File::Finalize(); }
        } files;
        static MovieSetup* setup = Create();
        return setup;
    }

    File::ExistInfo movie;

private:
    static MovieSetup* Create() {
        auto setup = new MovieSetup;
        std::string error;
        setup->context_ = host::OffscreenContext::Create(64, 64, &error);
        if (!setup->context_ || !Shaders::Initialize()) {
            delete setup;
            return nullptr;
        }
        File::MountArchives({{"data1-common", 12}}, Settings::Get("asset-dir"));
        if (!File::Exist(kMoviePath, setup->movie)) {
            delete setup;
            return nullptr;
        }
        return setup;
    }

    std::unique_ptr<host::OffscreenContext> context_;
};

std::unique_ptr<host::MovieInput> OpenMovie(const MovieSetup& setup) {
    return host::MovieInput::Open(setup.movie.path, setup.movie.offsetBytes, setup.movie.sizeBytes);
}

// Decoding and converting to RGBA, on one thread, per picture.
void BM_DecodePicture(benchmark::State& state) {
    MovieSetup* setup = MovieSetup::Get();
    if (!setup) {
        state.SkipWithError("no context, or no demo movie in the asset folder (build the game first)");
        return;
    }
    std::string error;
    auto open = [&] {
        auto decoder = std::make_unique<host::MovieDecoder>();
        return decoder->Open(OpenMovie(*setup), &error) ? std::move(decoder) : nullptr;
    };
    std::unique_ptr<host::MovieDecoder> decoder = open();
    if (!decoder) {
        state.SkipWithError(error.c_str());
        return;
    }
    host::MovieFrame frame;
    std::vector<int16_t> sound;
    for (auto _ : state) {
        // The sound decoded on the way is part of the cost.
        if (!decoder->ReadFrame(&frame, &sound)) {
            state.PauseTiming();
            decoder = open();
            state.ResumeTiming();
            if (!decoder || !decoder->ReadFrame(&frame, &sound)) break;
        }
        sound.clear();
        benchmark::DoNotOptimize(frame.rgba.data());
    }
    state.counters["pictures_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One picture into the EGL image under the external texture.
void BM_UploadPicture(benchmark::State& state) {
    MovieSetup* setup = MovieSetup::Get();
    if (!setup) {
        state.SkipWithError("no context, or no demo movie");
        return;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    const bool external = host::MovieFrameTexture::IsExternalSupported();
    {
        host::MovieFrameTexture target(texture, external);
        host::MovieFrame frame;
        frame.width = 960;
        frame.height = 540;
        frame.rgba.assign(size_t(960) * 540 * 4, 0x80);
        for (auto _ : state) {
            target.Upload(frame);
            glFinish();
        }
    }
    glDeleteTextures(1, &texture);
    state.SetLabel(external ? "external image" : "plain texture");
}
BENCHMARK(BM_UploadPicture)->Unit(benchmark::kMillisecond);

// The whole movie in real time at 60 updates a second, its sound mixed on a real-time clock.
void BM_PlayInRealTime(benchmark::State& state) {
    MovieSetup* setup = MovieSetup::Get();
    if (!setup) {
        state.SkipWithError("no context, or no demo movie");
        return;
    }
    host::NullAudioDevice::Options audio;
    audio.realTime = true;
    Audio::Initialize(std::make_unique<host::NullAudioDevice>(audio));
    double worstUpdate = 0;
    double worstSteadyUpdate = 0;
    double worstWait = 0;
    double cpu = 0;
    double played = 0;
    for (auto _ : state) {
        DesktopMovie movie(kMoviePath);
        movie.Start();
        const double cpuStart = ProcessSeconds();
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        while (movie.IsPlaying()) {
            const int before = movie.GetFrameCount();
            const auto t0 = std::chrono::steady_clock::now();
            movie.Update();
            const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            worstUpdate = std::max(worstUpdate, spent);
            // The first picture also allocates and builds the copy's program variant.
            if (before > 0) worstSteadyUpdate = std::max(worstSteadyUpdate, spent);
            // An update without a new picture only asked the player: all of it was waiting.
            if (movie.GetFrameCount() == before) worstWait = std::max(worstWait, spent);
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        cpu += ProcessSeconds() - cpuStart;
        played += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Audio::Finalize();
    state.counters["core_share"] = cpu / played;
    state.counters["worst_update_ms"] = worstUpdate * 1e3;
    state.counters["worst_steady_update_ms"] = worstSteadyUpdate * 1e3;
    state.counters["worst_wait_ms"] = worstWait * 1e3;
}
BENCHMARK(BM_PlayInRealTime)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
}  // namespace rinto
