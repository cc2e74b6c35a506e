// Layer type 3: a BustupLayer from a ".bup" file read through the file cache, with the
// expression and the character id of the scenario's bust-up table. The read starts in the
// constructor. GL thread only.
#pragma once

#include <string>

#include "layers/LayerLoader.h"
#include "storage/CachedFile.h"

namespace rinto {

class BustupLayerLoader : public LayerLoader {
public:
    BustupLayerLoader(const std::string& path, std::string expression, int charID);
    // False once the file is ready, and also once it is known that no archive can give it.
    bool IsLoading() override;
    // Null, with a log line, for a file no archive gave.
    std::unique_ptr<Layer> CreateLayer(const Layer* previous) override;
    const std::string& GetPath() const { return path_; }
    const std::string& GetExpression() const { return expression_; }
    int GetCharID() const { return charID_; }

private:
    std::string path_;
    std::string expression_;
    int charID_ = 0;
    CachedFile::EntryRef entry_;
};

}  // namespace rinto
