// Movies for the movie tests, encoded once per test process with rinto-tool's counter generator:
// a movie with sound and one without, the first also placed inside a larger file the way an
// archive holds it, plus the damaged files a player must survive. Also a clock the tests move by
// hand and a read-back of a texture's pixels.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/movie/MovieClock.h"
#include "host/movie/MoviePlayer.h"
#include "movie/CounterMovie.h"
#include "sound/Movie.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace rinto::test {

struct TestMovies {
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;
    static constexpr int kFramesPerSecond = 30;
    static constexpr int kSeconds = 2;

    // The counter movie with its tone, inside `pack` with other bytes before and after it.
    std::string pack;
    uint64_t offsetBytes = 0;
    uint64_t sizeBytes = 0;
    std::string counter;  // the same movie alone
    std::string silent;   // 1 s of pictures without sound
    std::string noise;    // random bytes
    std::string header;   // the first 200 bytes of the counter movie
    std::string half;     // its first half

    host::MoviePlayer::Source Packed() const { return {pack, offsetBytes, sizeBytes}; }
    static host::MoviePlayer::Source Whole(const std::string& path) {
        return {path, 0, std::filesystem::exists(path) ? uint64_t(std::filesystem::file_size(path)) : 1000};
    }

    static const TestMovies& Get() {
        static TempDir directory("rinto-movies");
        static const TestMovies movies = Make(directory.path());
        return movies;
    }

private:
    static std::vector<char> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::vector<char>& bytes) {
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }

    static TestMovies Make(const std::filesystem::path& directory) {
        TestMovies m;
        m.counter = (directory / "counter.mp4").string();
        m.silent = (directory / "silent.mp4").string();
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        EXPECT_EQ(RunToolCommand({"movie", "encode", m.counter, "--gen", "counter", "--seconds",
                                  std::to_string(kSeconds), "--size", size}),
                  0);
        EXPECT_EQ(RunToolCommand({"movie", "encode", m.silent, "--gen", "counter", "--seconds", "1",
                                  "--silent", "--size", size}),
                  0);
        const std::vector<char> movie = Read(m.counter);
        std::mt19937 random(20240611u);
        auto junk = [&](size_t count) {
            std::vector<char> bytes(count);
            for (char& b : bytes) b = char(random());
            return bytes;
        };
        std::vector<char> pack = junk(4099);
        m.offsetBytes = pack.size();
        m.sizeBytes = movie.size();
        pack.insert(pack.end(), movie.begin(), movie.end());
        const std::vector<char> after = junk(777);
        pack.insert(pack.end(), after.begin(), after.end());
        m.pack = (directory / "pack.bin").string();
        Write(m.pack, pack);
        m.noise = (directory / "noise.mp4").string();
        Write(m.noise, junk(64 * 1024));
        m.header = (directory / "header.mp4").string();
        Write(m.header, std::vector<char>(movie.begin(), movie.begin() + 200));
        m.half = (directory / "half.mp4").string();
        Write(m.half, std::vector<char>(movie.begin(), movie.begin() + std::ptrdiff_t(movie.size() / 2)));
        return m;
    }
};

// Moved by the test; virtual, so a player on it waits for its decoder.
class ManualMovieClock final : public host::MovieClock {
public:
    int64_t NowMicros() override { return micros_; }
    bool IsVirtual() const override { return true; }
    // One update of a 60 Hz frame clock.
    void Tick() { micros_ = (++ticks_ * 1'000'000 + 30) / 60; }
    long Ticks() const { return ticks_; }

private:
    long ticks_ = 0;
    int64_t micros_ = 0;
};

// A 2D texture's pixels, row 0 as uploaded (the top of a movie picture), 4 bytes a pixel.
inline std::vector<uint8_t> ReadTexture(unsigned texture, int width, int height) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return rgba;
}

inline tool::CounterMovie::View WholeView(const std::vector<uint8_t>& rgba, int width, int height) {
    tool::CounterMovie::View view;
    view.rgba = rgba.data();
    view.strideBytes = width * 4;
    view.width = width;
    view.height = height;
    return view;
}

// What was done to a movie, kept outside it so that it can be read after the movie is gone.
struct MovieLog {
    bool preparing = false;
    bool playing = true;
    unsigned texture = 0;
    int starts = 0;
    int updates = 0;
    int stops = 0;
    float volume = -1;
    bool destroyed = false;
};

class LoggedMovie final : public Movie {
public:
    explicit LoggedMovie(MovieLog* log) : log_(log) {}
    ~LoggedMovie() override { log_->destroyed = true; }
    bool IsPrepare() override { return log_->preparing; }
    bool IsPlaying() override { return log_->playing; }
    int64_t GetTime() override { return 0; }
    void SetVolume(float volume) override { log_->volume = volume; }
    void Start() override { ++log_->starts; }
    void Stop() override { ++log_->stops; }
    void Update() override { ++log_->updates; }
    void Render() override {}
    Size GetFrameSize() const override { return Size(16, 16); }
    unsigned GetTexture() const override { return log_->texture; }

private:
    MovieLog* log_;
};

}  // namespace rinto::test
