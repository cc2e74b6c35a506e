// What the benchmarks over the demo's archives share: a headless GL context with the shaders,
// the archives mounted with the file cache, files read whole, and no log lines in the timings.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Types.h"
#include "graphics/Shaders.h"
#include "host/Log.h"
#include "host/OffscreenContext.h"
#include "rinto/BuildConfig.h"
#include "storage/CachedFile.h"
#include "storage/File.h"
#include "storage/Mount.h"

namespace rinto::bench {

inline void Quiet(const char*, void*) {}

// A whole file of the mounted archives, read on this thread; empty when missing.
inline std::vector<u8> ReadArchived(const char* path) {
    File::HandleRef file;
    if (!file.Open(path, false)) return {};
    std::vector<u8> bytes(file.Size());
    u32 read = 0;
    file.ReadSync(bytes.data(), static_cast<u32>(bytes.size()), read);
    bytes.resize(read);
    return bytes;
}

// Quiet log, context, shaders, file layers and the demo's archives; null (the benchmark skipped
// with the reason) when any is missing. Undo with StopDemo.
inline std::unique_ptr<host::OffscreenContext> StartDemo(benchmark::State& state) {
    host::SetLogSink(Quiet, nullptr);
    std::string error;
    std::unique_ptr<host::OffscreenContext> context = host::OffscreenContext::Create(64, 64, &error);
    if (!context || !Shaders::Initialize()) {
        state.SkipWithError(context ? "shaders" : error.c_str());
        return nullptr;
    }
    File::Initialize();
    CachedFile::Initialize();
    MountAll(RINTO_DEFAULT_ASSET_DIR);
    return context;
}

inline void StopDemo() {
    CachedFile::Finalize();
    File::Finalize();
    Shaders::Finalize();
    host::SetLogSink(nullptr, nullptr);
}

}  // namespace rinto::bench
