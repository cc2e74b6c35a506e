// rinto-tool view for pictures, bust-ups, atlas sprites and mask wipes (ViewAssetCommand.cpp);
// the text previewer of ViewTextCommand.cpp hands every call without --text to it.
#pragma once

namespace rinto::tool {

int RunViewAsset(int argc, char** argv);

}  // namespace rinto::tool
