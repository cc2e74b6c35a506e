// The drawing the extras scenes share: atlas sprites by name, a zoom about a point, and the
// frame of every room (caption, back button, band along the bottom). GL thread only.
#pragma once

#include "base/Point.h"

namespace rinto {

class TXA4;

// The sprite's texture; 0 (draws nothing) without an atlas or for a name it lacks.
unsigned OmakeSprite(const TXA4* atlas, const char* name);
// The screen projection with everything drawn after it zoomed by `amount` about `centre`.
void SetZoom(const Point& centre, float amount);
// "caption" along the top, the back button ("back" mixed with "back_flash" by half the press)
// at the top right and "obi" along the bottom.
void DrawRoomFrame(const TXA4* atlas, float backPress);
// The close into a story: black bands from the top and the bottom (`bands` 0 ... 1, meeting at
// the middle) and a black fade over the whole screen.
void DrawStoryCurtain(float bands, float black);

}  // namespace rinto
