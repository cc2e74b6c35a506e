// The test movie played as a story layer in headless runs of the real application on the frame
// clock: what the screenshots show against the media clock, their orientation, the level of the
// recorded sound against the volume settings, and that two runs are the same to the byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RomWriter.h"
#include "WavFile.h"
#include "app/Application.h"
#include "app/HostApp.h"
#include "app/Scene.h"
#include "host/AppServices.h"
#include "host/Engine.h"
#include "host/PngImage.h"
#include "layers/MovieLayer.h"
#include "layers/MovieLayerLoader.h"
#include "save/SaveData.h"
#include "sound/Movie.h"
#include "sound/MovieFixture.h"
#include "storage/File.h"

namespace rinto {
namespace {

using tool::CounterMovie;

constexpr long kTicks = 190;
constexpr long kScreenshotEvery = 10;
// The application is in the background from this tick to the next, the volume setting halves at
// this update of the scene.
constexpr long kBackgroundTick = 50;
constexpr long kForegroundTick = 80;
constexpr int kVolumeChangeUpdate = 75;
constexpr double kMixRate = 48000;

struct Sample {
    long tick = 0;
    int update = 0;      // of the scene, from 1
    float frames = 0;    // its delta
    double elapsed = 0;  // the engine's game time, this update's delta included
    bool playing = false;
    int64_t timeMs = 0;
};

// A story layer of the test movie, full screen: the music kind at half volume, the music
// setting at 80 % and then 40 %.
class MovieScene final : public Scene {
public:
    explicit MovieScene(std::vector<Sample>* samples) : samples_(samples) {}
    void Update(float frames) override {
        ++updates_;
        if (!layer_) {
            g_saveData->config.bgmVolume = 80;
            layer_ =
                MovieLayerLoader("/movie/counter.mp4", MovieLayer::VOLUME_MUSIC, 0.5f).CreateLayer(nullptr);
        }
        if (updates_ == kVolumeChangeUpdate) g_saveData->config.bgmVolume = 40;
        layer_->Update(frames);
        auto* movie = static_cast<MovieLayer*>(layer_.get());
        Sample sample;
        sample.tick = host::Engine::Current()->Tick();
        sample.update = updates_;
        sample.frames = frames;
        sample.elapsed = host::Engine::Current()->ElapsedSeconds();
        sample.playing = movie->IsPlaying();
        sample.timeMs = movie->GetMovie()->GetTime();
        samples_->push_back(sample);
    }
    void Render() override { Layer::RenderLayer(Layer::RenderParam(), layer_.get(), true); }

private:
    std::vector<Sample>* samples_;
    std::unique_ptr<Layer> layer_;
    int updates_ = 0;
};

class MovieApp final : public HostApp {
public:
    MovieApp(std::string archives, std::vector<Sample>* samples)
        : archives_(std::move(archives)), samples_(samples) {}
    bool OnLaunch() override {
        const bool launched = HostApp::OnLaunch();
        File::MountArchives({{"movies", 0}}, archives_);
        std::vector<Sample>* samples = samples_;
        ChangeScene([samples] { return new MovieScene(samples); });
        return launched;
    }

private:
    std::string archives_;
    std::vector<Sample>* samples_;
};

std::vector<char> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class MovieRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        directory_ = std::make_unique<test::TempDir>("rinto-movie-run");
        const std::string movie = test::TestMovies::Get().counter;
        tool::RomWriter writer;
        std::string error;
        ASSERT_TRUE(
            writer.AddFileFromDisk("/movie/counter.mp4", movie, std::filesystem::file_size(movie), error))
            << error;
        ASSERT_TRUE(writer.Write((directory_->path() / "movies.rom").string(),
                                 tool::RomWriter::kDefaultUnitBytes, error))
            << error;
        std::ofstream((directory_->path() / "input.txt").string()) << kBackgroundTick << " background\n"
                                                                   << kForegroundTick << " foreground\n";
    }
    static void TearDownTestSuite() { directory_.reset(); }

    // One run into `name`/: screenshots and the recorded sound; the scene's samples.
    std::vector<Sample> Run(const std::string& name) {
        const std::filesystem::path out = directory_->path() / name;
        std::filesystem::create_directories(out / "shots");
        host::RunOptions options;
        options.headless = true;
        options.fixedStep = true;
        options.audio = false;
        options.windowWidth = 960;
        options.windowHeight = 540;
        options.frames = kTicks;
        options.screenshotEvery = kScreenshotEvery;
        options.screenshotDir = (out / "shots").string();
        options.audioWav = (out / "sound.wav").string();
        options.inputFile = (directory_->path() / "input.txt").string();
        options.dataDir = (out / "data").string();
        EXPECT_TRUE(host::AppServices::Configure(options.dataDir, false));
        std::vector<Sample> samples;
        MovieApp app(directory_->path().string() + "/", &samples);
        host::Engine engine(options);
        EXPECT_EQ(engine.Run(app), 0);
        return samples;
    }

    static std::unique_ptr<test::TempDir> directory_;
};

std::unique_ptr<test::TempDir> MovieRunTest::directory_;

double Rms(const tool::WavFile& wav, double fromSeconds, double seconds, double offsetFrames) {
    const size_t first = size_t(offsetFrames + fromSeconds * wav.rate);
    const size_t count = size_t(seconds * wav.rate);
    double sum = 0;
    for (size_t i = first * wav.channels; i < (first + count) * wav.channels && i < wav.samples.size(); ++i) {
        sum += double(wav.samples[i]) * wav.samples[i];
    }
    return std::sqrt(sum / double(count * wav.channels));
}

TEST_F(MovieRunTest, ScreenshotsShowThePictureOfTheMediaClockUprightAndTheSoundFollowsTheVolume) {
    const std::vector<Sample> samples = Run("first");
    ASSERT_FALSE(samples.empty());
    // The clock starts at the first update and follows the time the frames are given: none in
    // the background, and none in the frame after the scene was built.
    const Sample* start = nullptr;
    std::map<long, const Sample*> byTick;
    for (const Sample& s : samples) {
        byTick[s.tick] = &s;
        if (!start && s.playing) start = &s;
        if (start && s.playing) {
            EXPECT_EQ(s.timeMs, int64_t((s.elapsed - start->elapsed) * 1000 + 1e-6)) << "update " << s.update;
        }
        EXPECT_FALSE(s.tick > kBackgroundTick && s.tick < kForegroundTick) << "an update in the background";
    }
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->update, 1);
    EXPECT_FALSE(samples.back().playing);

    int checked = 0;
    for (long tick = kScreenshotEvery; tick <= kTicks; tick += kScreenshotEvery) {
        const auto found = byTick.find(tick);
        if (found == byTick.end() || !found->second->playing) continue;
        SCOPED_TRACE("tick " + std::to_string(tick));
        char name[32];
        std::snprintf(name, sizeof(name), "frame-%06ld.png", tick);
        host::PngImage shot;
        ASSERT_TRUE(host::PngImage::Load((directory_->path() / "first" / "shots" / name).string(), &shot));
        // The layer's 960 x 544 frame over the 960 x 540 screen, two rows beyond each edge.
        CounterMovie::View view;
        view.rgba = shot.rgba.data();
        view.strideBytes = shot.width * 4;
        view.top = -2 * shot.height / 540;
        view.width = shot.width;
        view.height = shot.height * 544 / 540;
        EXPECT_TRUE(CounterMovie::IsUpright(view));
        EXPECT_EQ(CounterMovie::ReadCounter(view), int((found->second->timeMs + 1) * 30 / 1000));
        ++checked;
    }
    EXPECT_GE(checked, 8);

    tool::WavFile wav;
    std::string error;
    ASSERT_TRUE(tool::WavFile::Read((directory_->path() / "first" / "sound.wav").string(), &wav, &error))
        << error;
    // What was mixed before the update that started the movie.
    const double offset = (start->elapsed - start->frames / 60.0) * kMixRate;
    const double tone = CounterMovie::kToneAmplitude / std::sqrt(2.0);
    // Music setting x the layer's volume: 0.8 x 0.5 for the first second, 0.4 x 0.5 after.
    EXPECT_NEAR(Rms(wav, 0.2, 0.6, offset), tone * 0.4, tone * 0.4 * 0.05);
    EXPECT_NEAR(Rms(wav, 1.2, 0.6, offset), tone * 0.2, tone * 0.2 * 0.05);
    // The gaps at the start of each second fall where the pictures say that second starts.
    EXPECT_LT(Rms(wav, 0.01, 0.08, offset), 0.003);
    EXPECT_LT(Rms(wav, 1.01, 0.08, offset), 0.003);
    EXPECT_LT(Rms(wav, 2.1, 0.3, offset), 0.001);
}

TEST_F(MovieRunTest, TwoRunsGiveTheSameScreenshotsAndSound) {
    Run("one");
    Run("two");
    const std::filesystem::path one = directory_->path() / "one";
    const std::filesystem::path two = directory_->path() / "two";
    int shots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(one / "shots")) {
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(ReadAll(entry.path()), ReadAll(two / "shots" / entry.path().filename()));
        ++shots;
    }
    EXPECT_GE(shots, 15);
    EXPECT_EQ(ReadAll(one / "sound.wav"), ReadAll(two / "sound.wav"));
}

}  // namespace
}  // namespace rinto
