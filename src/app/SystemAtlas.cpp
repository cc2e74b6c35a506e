/*
 * Fills g_sysTex straight from a file on disk, with no archive or file cache in between, and
 * reports whether an atlas is in place afterwards.
 */
#include "app/SystemAtlas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "graphics/TXA4.h"
#include "host/Files.h"
#include "host/Log.h"

namespace rinto {

bool LoadSystemAtlasFromAssetDir() {
    if (g_sysTex) return true;
    const std::string path = Settings::Get("asset-dir") + "systex.txa";
    std::vector<uint8_t> bytes;
    // The size limit keeps the cast to unsigned below from cutting off a huge file's length.
    if (!host::Files::ReadAll(path, &bytes) || bytes.size() > UINT32_MAX) {
        host::Log("file open error : %s\n", path.c_str());
        return false;
    }
    auto atlas = std::make_unique<TXA4>(bytes.data(), static_cast<unsigned>(bytes.size()));
    if (atlas->GetCount() == 0) {
        host::Log("SystemAtlas : %s holds no sprite", path.c_str());
        return false;
    }
    g_sysTex = std::move(atlas);
    return true;
}

}  // namespace rinto
