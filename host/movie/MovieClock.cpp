#include "host/movie/MovieClock.h"

#include <chrono>
#include <cmath>

#include "host/Engine.h"

namespace host {
namespace {

class WallMovieClock final : public MovieClock {
public:
    int64_t NowMicros() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    bool IsVirtual() const override { return false; }
};

// The time the frames were given, not ticks: in the background no frame runs, and a frame given
// no time (after a long piece of work) mixes no sound either, so pictures and sound stay together.
class EngineFrameClock final : public MovieClock {
public:
    explicit EngineFrameClock(Engine* engine) : engine_(engine) {}
    int64_t NowMicros() override {
        Engine* engine = Engine::Current();
        if (engine != engine_ || !engine) return last_;
        last_ = std::llround(engine->ElapsedSeconds() * 1e6);
        return last_;
    }
    bool IsVirtual() const override { return true; }

private:
    Engine* const engine_;
    int64_t last_ = 0;
};

}  // namespace

std::shared_ptr<MovieClock> MovieClock::ForRun() {
    Engine* engine = Engine::Current();
    if (engine && engine->Options().fixedStep) return std::make_shared<EngineFrameClock>(engine);
    return WallClock();
}

std::shared_ptr<MovieClock> MovieClock::WallClock() {
    return std::make_shared<WallMovieClock>();
}

}  // namespace host
