// Records that a loaded picture or movie has been seen, for the gallery and the movie room.
// GL thread only (it writes g_saveData).
#pragma once

namespace rinto {

class Script;

// `type` and `args` are those of CreateLayerLoader. A picture (type 2) marks its picture number
// and its linked picture; a movie (type 6) marks its movie number, the music it unlocks and the
// picture it unlocks. Other types, unknown table entries, a null script or no save data do
// nothing.
void MarkCG(const Script* script, int type, const int* args);

}  // namespace rinto
