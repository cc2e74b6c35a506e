// Layer type 2: a PictureLayer from a ".pic" file read through the file cache. The read starts
// in the constructor, so the loads of one command proceed in parallel. GL thread only.
#pragma once

#include <string>

#include "layers/LayerLoader.h"
#include "storage/CachedFile.h"

namespace rinto {

class PictureLayerLoader : public LayerLoader {
public:
    explicit PictureLayerLoader(const std::string& path);
    // False once the file is ready, and also once it is known that no archive can give it.
    bool IsLoading() override;
    // Null, with a log line, for a file no archive gave.
    std::unique_ptr<Layer> CreateLayer(const Layer* previous) override;
    const std::string& GetPath() const { return path_; }

private:
    std::string path_;
    CachedFile::EntryRef entry_;
};

}  // namespace rinto
