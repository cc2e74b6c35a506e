// rinto-tool view --message and --choices (ViewMessageCommand.cpp): a line in the game's message
// window, or choices on its plates, rendered through the runtime's layers; the text previewer of
// ViewTextCommand.cpp hands every call with either option to it.
#pragma once

namespace rinto::tool {

int RunViewMessage(int argc, char** argv);

}  // namespace rinto::tool
