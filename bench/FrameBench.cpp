// The frame loop's own cost, and the price of drawing the frame texture to the screen next to
// the cheapest possible full-screen textured draw.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/DebugInfo.h"
#include "app/HostScene.h"
#include "graphics/RenderTexture.h"
#include "host/Log.h"
#include "host/OffscreenContext.h"

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

class EmptyScene : public rinto::Scene {
public:
    void Update(float) override {}
    void Render() override {}
};

void Quiet(const char*, void*) {}

// A context, a started application and an empty current scene.
struct Fixture {
    std::unique_ptr<host::OffscreenContext> context;
    std::unique_ptr<rinto::HostScene> scene;

    bool Start(benchmark::State& state) {
        host::SetLogSink(Quiet, nullptr);
        std::string error;
        context = host::OffscreenContext::Create(kScreenWidth, kScreenHeight, &error);
        if (!context) {
            state.SkipWithError(error.c_str());
            return false;
        }
        scene = std::make_unique<rinto::HostScene>();
        if (!scene->Initialize(1920, 1080, kScreenWidth, kScreenHeight)) {
            state.SkipWithError("application did not start");
            return false;
        }
        rinto::ChangeScene([] { return new EmptyScene(); });
        scene->Update(1.0 / 60);
        glViewport(0, 0, kScreenWidth, kScreenHeight);
        return true;
    }
    ~Fixture() {
        scene.reset();
        context.reset();
        host::SetLogSink(nullptr, nullptr);
    }
};

// The cheapest full-screen textured draw: one program, one quad, no state kept.
class BareDraw {
public:
    BareDraw() {
        const char* vertex =
            "attribute vec4 a_pos; varying mediump vec2 v_uv;"
            "void main() { v_uv = a_pos.zw; gl_Position = vec4(a_pos.xy, 0.0, 1.0); }";
        const char* fragment =
            "varying mediump vec2 v_uv; uniform lowp sampler2D u_tex0;"
            "void main() { gl_FragColor = texture2D(u_tex0, v_uv); }";
        GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
        glShaderSource(shaders[0], 1, &vertex, nullptr);
        glShaderSource(shaders[1], 1, &fragment, nullptr);
        program_ = glCreateProgram();
        for (GLuint shader : shaders) {
            glCompileShader(shader);
            glAttachShader(program_, shader);
        }
        glBindAttribLocation(program_, 0, "a_pos");
        glLinkProgram(program_);
        glDeleteShader(shaders[0]);
        glDeleteShader(shaders[1]);
    }
    ~BareDraw() { glDeleteProgram(program_); }

    void Draw(unsigned texture) const {
        static const float kQuad[] = {-1, 1, 0, 0, 1, 1, 1, 0, -1, -1, 0, 1, 1, -1, 1, 1};
        glUseProgram(program_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glDisable(GL_BLEND);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, kQuad);
        glEnableVertexAttribArray(0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

private:
    GLuint program_ = 0;
};

// One whole frame of an empty scene as the engine runs it: update (scene switch check, clear and
// render into the frame texture) and draw (the frame to the screen), each inside the GL-state
// snapshot. glFinish makes the software rasteriser's work part of the measurement.
void BM_EmptyFrame(benchmark::State& state) {
    Fixture fixture;
    if (!fixture.Start(state)) return;
    for (auto _ : state) {
        fixture.scene->Update(1.0 / 60);
        fixture.scene->Draw();
        glFinish();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// ApplicationRender against the bare draw, alternating in the same run so both see the same
// machine load. The ratio is the overhead of the frame's own drawing path.
void BM_FrameTextureDraw(benchmark::State& state) {
    Fixture fixture;
    if (!fixture.Start(state)) return;
    BareDraw bare;
    using Clock = std::chrono::steady_clock;
    double frameSeconds = 0;
    double bareSeconds = 0;
    glFinish();
    for (auto _ : state) {
        const auto start = Clock::now();
        rinto::ApplicationRender();
        glFinish();
        const auto middle = Clock::now();
        bare.Draw(rinto::g_frameTex->GetTexture());
        glFinish();
        const auto end = Clock::now();
        frameSeconds += std::chrono::duration<double>(middle - start).count();
        bareSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["frame_us"] = 1e6 * frameSeconds / iterations;
    state.counters["bare_us"] = 1e6 * bareSeconds / iterations;
    state.counters["ratio"] = bareSeconds > 0 ? frameSeconds / bareSeconds : 0;
}
BENCHMARK(BM_FrameTextureDraw)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
