/*
 * This is the application's frame loop and the owner of its global objects. ApplicationCreate
 * starts the services, builds the globals and queues the first scene; ApplicationDestroy takes
 * them down. ApplicationUpdate switches scenes when one is queued, advances the scene and the
 * sound, and draws the scene into g_frameTex. ApplicationRender then puts that texture on the
 * host's target with the touch effect and debug text above it. ChangeScene only queues a factory,
 * so a scene is never replaced in the middle of its own update.
 */
#include "app/Application.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/DebugInfo.h"
#include "app/FrameBuffer.h"
#include "app/HostScene.h"
#include "app/Pad.h"
#include "app/PlatformServices.h"
#include "app/SceneAfterFirstBoot.h"
#include "app/StartUp.h"
#include "app/TouchEffect.h"
#include "base/BackgroundWork.h"
#include "base/Point.h"
#include "base/Rect.h"
#include "base/Settings.h"
#include "delivery/FirstBoot.h"
#include "delivery/HttpTransport.h"
#include "graphics/DepthStencil.h"
#include "graphics/Font.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "host/AudioOutput.h"
#include "host/ColorPanel.h"
#include "host/Engine.h"
#include "host/FrameStats.h"
#include "host/Log.h"
#include "host/ScrollPanel.h"
#include "host/TextWidget.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "sound/Audio.h"
#include "sound/BGMPlayer.h"
#include "sound/StreamSound.h"
#include "sound/SystemSound.h"
#include "sound/VoicePlayer.h"
#include "storage/CachedFile.h"
#include "storage/File.h"

namespace rinto {

const char* const EVENT_SUSPEND = "suspend";
const char* const EVENT_RESUME = "resume";

std::unique_ptr<RenderTexture> g_frameTex;
std::unique_ptr<DepthStencil> g_depthStencil;
std::unique_ptr<FrameBuffer> g_frameBuffer;
std::unique_ptr<DebugInfo> g_debugInfo;
std::unique_ptr<Scene> g_currentScene;
// Empty when no switch is pending; the next update consumes it.
SceneFactory g_nextScene;

namespace {

constexpr float kScreenWidth = 1920;
constexpr float kScreenHeight = 1080;
constexpr unsigned kDebugCellSize = 32;
// The longest step a scene is given, however late the update comes.
constexpr float kMaxFrames = 5.0f;

// The shader log over everything the host shows, scrollable when it is long.
void ShowShaderFailure(const std::string& log) {
    host::Log("%s", log.c_str());
    HostScene* scene = HostScene::_instance;
    if (!scene) return;
    host::Widget& root = scene->Root();
    root.AddChild(std::make_unique<host::ColorPanel>(0xFF000000, kScreenWidth, kScreenHeight));
    auto* panel = root.AddChild(std::make_unique<host::ScrollPanel>(kScreenWidth, kScreenHeight));
    constexpr float kMargin = 16;
    auto text = std::make_unique<host::TextWidget>(log, 40.0f, 0xFFFFFFFF, kScreenWidth - 3 * kMargin);
    text->SetAnchor(0, 1);
    // A log 500 high is placed at 1064, one 2000 high at 2000: the height takes over once it
    // passes 1064.
    text->SetPosition(kMargin, std::max(kScreenHeight, text->Height() + kMargin) - kMargin);
    panel->AddChild(std::move(text));
}

// A fixed-step run replays frames: the reads and the workers' jobs a frame asked for are done
// before the next one, or two runs of the same input would see them finish in different frames.
void WaitForReadsOnFixedStep() {
    const host::Engine* engine = host::Engine::Current();
    if (!engine || !engine->Options().fixedStep) return;
    File::WaitIdle(std::chrono::seconds(5));
    BackgroundWork::WaitIdle(std::chrono::seconds(5));
}

// On the frame clock, what the next step hears must not depend on how fast the decoders ran.
void AdvanceFrameClockAudio(float frames) {
    if (!host::AudioOutput::OnFrameClock()) return;
    // The decoders must have filled their buffers before the clock moves, or the step could find a
    // stream short of data.
    StreamSound::WaitAllBuffered(std::chrono::seconds(5));
    host::AudioOutput::AdvanceFrames(frames);
}

}  // namespace

bool ApplicationCreate() {
    // The frame texture's size when there is no host scene to ask.
    unsigned width = 960;
    unsigned height = 540;
    if (HostScene* scene = HostScene::_instance) {
        width = scene->displayWidth;
        height = scene->displayHeight;
    }

    File::Initialize();
    CachedFile::Initialize();
    HttpTransport::Initialize();
    Pad::Initialize();
    Audio::Initialize(host::AudioOutput::OpenDefault());
    // Set before Initialize, so that a failure during it can already be shown.
    Shaders::SetFailureScreen(ShowShaderFailure);
    // On failure g_frameTex stays null, which turns ApplicationUpdate and ApplicationRender into
    // no-ops.
    if (!Shaders::Initialize()) return false;

    g_frameTex = std::make_unique<RenderTexture>(width, height);
    g_frameTex->ClearBits(0xFF000000);
    g_depthStencil = std::make_unique<DepthStencil>(width, height);
    g_frameBuffer = std::make_unique<FrameBuffer>();
    g_debugInfo = std::make_unique<DebugInfo>(static_cast<unsigned>(kScreenWidth),
                                              static_cast<unsigned>(kScreenHeight), kDebugCellSize);
    g_bgmPlayer = std::make_unique<BGMPlayer>();
    g_saveData = std::make_unique<SaveData>();
    g_touchEffect = std::make_unique<TouchEffect>();
    g_sysVoice = std::make_unique<VoicePlayer>(true);
    // Developers' runs and tests mount a folder of built archives; players download them.
    g_nextScene = Settings::Get("asset-dir").empty() ? CreateFirstBoot() : CreateStartUp();
    return true;
}

void ApplicationDestroy() {
    // The pending factory and the scene go first, while the globals a scene can reach still exist.
    // The players go before Audio, and the graphics objects before Shaders.
    g_nextScene = nullptr;
    g_currentScene.reset();
    g_sysVoice.reset();
    g_touchEffect.reset();
    g_script.reset();
    g_saveData.reset();
    g_sdTex.reset();
    g_effectTex.reset();
    g_msgTex.reset();
    g_sysTex.reset();
    g_sysFont.reset();
    g_bgmPlayer.reset();
    g_sysSound.reset();
    g_debugInfo.reset();
    g_frameBuffer.reset();
    g_depthStencil.reset();
    g_frameTex.reset();
    Audio::Finalize();
    Pad::Finalize();
    Shaders::Finalize();
    Shaders::SetFailureScreen(nullptr);
    CachedFile::Finalize();
    File::Finalize();
}

void ApplicationUpdate(float frames) {
    // The globals below are used without a check of their own; this one covers them, since they
    // are built after g_frameTex and released before it.
    if (!g_frameTex) return;
    WaitForReadsOnFixedStep();
    Pad::Update();
    g_debugInfo->Clear();

    if (g_nextScene) {
        // Taken out first: the factory or the new scene may already ask for the next switch.
        SceneFactory factory = std::move(g_nextScene);
        g_nextScene = nullptr;
        // The old scene is destroyed before the factory runs, so two scenes never hold their
        // resources together; the new scene's constructor finds g_currentScene null.
        g_currentScene.reset();
        g_currentScene.reset(factory());
        // Building a scene can take long; that time must not become one long frame.
        if (host::Engine* engine = host::Engine::Current()) engine->SetNextDeltaTimeZero();
    }

    // A delta of 12 becomes 5, and a negative one 0.
    frames = std::clamp(frames, 0.0f, kMaxFrames);
    if (g_currentScene) g_currentScene->Update(frames);
    g_bgmPlayer->Update(frames);
    g_touchEffect->Update(frames);
    g_sysVoice->Update(frames);
    // Comes after the updates, so sounds they started are part of this step.
    AdvanceFrameClockAudio(frames);

    // One per update, whatever the delta; the counter stops at its maximum.
    if (g_saveData && g_saveData->playTime != 0xFFFFFFFFu) ++g_saveData->playTime;

    // The scene is drawn off screen here; ApplicationRender uses the result as a texture.
    glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer->GetName());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_frameTex->GetTexture(), 0);
    g_depthStencil->Attach();
    glViewport(0, 0, static_cast<GLsizei>(g_frameTex->GetWidth()),
               static_cast<GLsizei>(g_frameTex->GetHeight()));
    glUseProgram(0);
    ClearSurface(7, 0xFF000000, 1.0f, 0);
    DisableDepthStencil();
    SetCullingMode(0);
    if (g_currentScene) g_currentScene->Render();
    // Unbound again, because g_frameTex must not be the render target while it is being sampled.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ApplicationRender() {
    if (!g_frameTex) return;
    DisableDepthStencil();
    Shaders::SetTexture2D(0, g_frameTex->GetTexture());
    Shaders::SetShader(Shaders::SHADER_SPRITE_NT, false);
    glUniform4f(Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR), 1, 1, 1, 1);
    Shaders::SetBlend(Shaders::BLEND_OPAQUE);
    // One oversized triangle covers the target; texture row 0 lands at the top.
    static const float kTriangle[] = {-1, 1, 0, 0, 3, 1, 2, 0, -1, -3, 0, 2};
    // Each vertex is x, y, u, v. At the right edge x = 1 is halfway from -1 to 3, so u is 1; v
    // likewise reaches 1 at the bottom edge, and the rest is clipped.
    Shaders::SetVertexArray(kTriangle);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    host::FrameStats::AddDraw(1, 3);
    g_touchEffect->Render(g_frameTex->GetTexture());
    g_debugInfo->Render();
}

void ChangeScene(const SceneFactory& factory) {
    // A second request before the next update replaces the first.
    g_nextScene = factory;
}

// The pivot is a fraction of the rect: with x = 100, width 200 and pivot 0.5 the fixed point is at
// 200.
Matrix Scaling(const Rect& rect, float amount, const Point& pivot) {
    return Scaling(
        Point(rect.origin.x + rect.size.width * pivot.x, rect.origin.y + rect.size.height * pivot.y), amount);
}

Matrix Scaling(const Point& centre, float amount) {
    // An amount of 0 leaves the size alone, 1 shrinks to 0.95. The centre is moved to the origin,
    // scaled about and moved back, so it stays in place.
    const float scale = 1.0f - 0.05f * amount;
    return Matrix::Translation(-centre.x, -centre.y, 0)
        .Mul(Matrix::Scaling(scale, scale, 1))
        .Mul(Matrix::Translation(centre.x, centre.y, 0));
}

std::string GetServerURL() {
    return Settings::Get(IsTestVersion() ? "test-server-url" : "server-url");
}

}  // namespace rinto
