/*
 * Polls one cached file over several frames and turns its bytes into the system atlas; done_ ends
 * the task on success, on failure and when there is nothing to do.
 */
#include "app/SystemAtlasLoader.h"

#include <memory>
#include <string>

#include "graphics/TXA4.h"
#include "host/Log.h"

namespace rinto {
namespace {

constexpr const char* kPath = "/systex.txa";

}  // namespace

SystemAtlasLoader::SystemAtlasLoader() {
    if (g_sysTex) {
        done_ = true;
        return;
    }
    // Open logs the missing path itself.
    if (!file_.Open(kPath)) done_ = true;
}

void SystemAtlasLoader::Update(float /*frames*/) {
    if (done_) return;
    u32 size = 0;
    const u8* bytes = file_.GetBuffer(size);
    if (!bytes) {
        if (file_.GetStatus() == CachedFile::STATUS_FAILED) {
            host::Log("SystemAtlasLoader : %s could not be read", kPath);
            done_ = true;
        }
        return;
    }
    auto atlas = std::make_unique<TXA4>(bytes, size);
    if (atlas->GetCount() == 0) {
        host::Log("SystemAtlasLoader : %s holds no sprite", kPath);
    } else if (!g_sysTex) {
        // Only an empty global is filled: it may have been set elsewhere while this read was under
        // way, and then the new atlas is dropped.
        g_sysTex = std::move(atlas);
    }
    file_.Close();
    done_ = true;
}

}  // namespace rinto
