/*
 * Waits for a cached file and then builds the picture from its buffer. IsLoading is to be polled
 * until false before CreateLayer, which treats a null buffer as a failed read. PictureLayer reads
 * the buffer only while it is constructed.
 */
#include "layers/PictureLayerLoader.h"

#include "host/Log.h"
#include "layers/PictureLayer.h"

namespace rinto {

PictureLayerLoader::PictureLayerLoader(const std::string& path) : path_(path), entry_(path.c_str()) {}

bool PictureLayerLoader::IsLoading() {
    return entry_.GetStatus() == CachedFile::STATUS_LOADING;
}

std::unique_ptr<Layer> PictureLayerLoader::CreateLayer(const Layer* previous) {
    u32 size = 0;
    const u8* data = entry_.GetBuffer(size);
    if (data == nullptr) {
        host::Log("file open error : %s\n", path_.c_str());
        return nullptr;
    }
    return std::make_unique<PictureLayer>(data, size, previous);
}

}  // namespace rinto
