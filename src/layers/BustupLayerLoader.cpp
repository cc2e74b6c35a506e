/*
 * Turns one cached file into a BustupLayer: the entry opened in the constructor is polled through
 * IsLoading, and CreateLayer then passes its bytes on together with the stored expression, the
 * character id and the layer being replaced.
 */
#include "layers/BustupLayerLoader.h"

#include "host/Log.h"
#include "layers/BustupLayer.h"

namespace rinto {

BustupLayerLoader::BustupLayerLoader(const std::string& path, std::string expression, int charID)
    : path_(path), expression_(std::move(expression)), charID_(charID), entry_(path.c_str()) {}

bool BustupLayerLoader::IsLoading() {
    return entry_.GetStatus() == CachedFile::STATUS_LOADING;
}

std::unique_ptr<Layer> BustupLayerLoader::CreateLayer(const Layer* previous) {
    u32 size = 0;
    const u8* data = entry_.GetBuffer(size);
    if (data == nullptr) {
        host::Log("file open error : %s\n", path_.c_str());
        return nullptr;
    }
    BustupLayer::Param param;
    param.charID = charID_;
    return std::make_unique<BustupLayer>(data, size, expression_.c_str(), param, previous);
}

}  // namespace rinto
