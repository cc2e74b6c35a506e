// rinto-tool view for pictures, bust-ups, atlas sprites and mask wipes (ViewAssetCommand.cpp)
// and for any loadable layer (ViewLayerCommand.cpp); the text previewer of ViewTextCommand.cpp
// hands every call without --text to one of them.
#pragma once

namespace rinto::tool {

int RunViewAsset(int argc, char** argv);
int RunViewLayer(int argc, char** argv);

}  // namespace rinto::tool
