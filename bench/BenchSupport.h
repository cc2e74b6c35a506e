// What the benchmarks of the story and its screens share: the running application with the
// demo's archives, generated scenarios, the saves a player leaves in them, the files of the
// mounted archives and the process's CPU clock.
#pragma once

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Application.h"
#include "app/FrameBuffer.h"
#include "app/HostScene.h"
#include "graphics/DepthStencil.h"
#include "graphics/Font.h"
#include "graphics/RenderTexture.h"
#include "host/Log.h"
#include "host/OffscreenContext.h"
#include "rinto/BuildConfig.h"
#include "save/GameData.h"
#include "script/Script.h"
#include "script/Scripter.h"
#include "snr/Compiler.h"
#include "snr/TraceListener.h"
#include "storage/CachedFile.h"
#include "storage/Mount.h"

namespace rinto::bench {

// CPU time of the whole process, its workers included, in seconds.
inline double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Null when the source does not compile.
inline std::unique_ptr<Script> CompileStory(const std::string& source) {
    tool::snr::Compiler compiler;
    std::vector<uint8_t> image;
    if (!compiler.Compile({{"story.scn", source}}, image)) return nullptr;
    return std::make_unique<Script>(image.data(), static_cast<uint32_t>(image.size()));
}

// A save at `position` with the history a player giving `answers` in turn leaves (each SGET and
// SELECT takes the next one).
inline GameData SaveAt(const Script& script, unsigned position, const std::vector<int>& answers) {
    tool::snr::TraceListener listener(answers);
    listener.SetKeepLines(false);
    Scripter scripter(&listener, &script, 0, 0);
    while (!listener.IsExited() && scripter.Parse(1000000)) {
    }
    GameData data;
    data.used = true;
    data.position = position;
    data.history.assign(
        listener.GetHistory().begin(),
        listener.GetHistory().begin() + static_cast<long>((listener.GetHistoryBits() + 7) / 8));
    return data;
}

// A file of the mounted archives; empty when there is none.
inline std::vector<uint8_t> ReadArchiveFile(const char* path) {
    CachedFile::EntryRef file(path);
    u32 size = 0;
    const u8* bytes = nullptr;
    while (!(bytes = file.GetBuffer(size)) && file.GetStatus() == CachedFile::STATUS_LOADING) {
        std::this_thread::yield();
    }
    return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

// The application on an offscreen context, the demo's archives mounted, its system font loaded
// and the log silenced. False, with the benchmark skipped, when any of it is missing.
inline bool StartDemo(benchmark::State& state, std::unique_ptr<host::OffscreenContext>& context,
                      std::unique_ptr<HostScene>& host) {
    host::SetLogSink([](const char*, void*) {}, nullptr);
    std::string error;
    context = host::OffscreenContext::Create(1280, 720, &error);
    if (!context) {
        state.SkipWithError(error.c_str());
        return false;
    }
    host = std::make_unique<HostScene>();
    if (!host->Initialize(1920, 1080, 1920, 1080)) {
        state.SkipWithError("application did not start");
        return false;
    }
    MountAll(RINTO_DEFAULT_ASSET_DIR);
    const std::vector<uint8_t> font = ReadArchiveFile("/matisse.fnt");
    if (font.empty()) {
        state.SkipWithError("the demo's archives are missing (build rinto-game-assets)");
        return false;
    }
    g_sysFont = std::make_unique<Font>(font.data(), static_cast<unsigned>(font.size()));
    return true;
}

// Draws into the application's frame texture through `framebuffer`, with its depth buffer.
inline void BindFrameTexture(const FrameBuffer& framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.GetName());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_frameTex->GetTexture(), 0);
    g_depthStencil->Attach();
    glViewport(0, 0, static_cast<GLsizei>(g_frameTex->GetWidth()),
               static_cast<GLsizei>(g_frameTex->GetHeight()));
}

}  // namespace rinto::bench
