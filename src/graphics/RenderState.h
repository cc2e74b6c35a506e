// Switches of the fixed-function state used around drawing. GL thread only.
#pragma once

namespace rinto {

// Bit 0 clears colour to `argb` (0xAARRGGBB), bit 1 depth to `depth`, bit 2 stencil to
// `stencil`, all in one glClear; no bit, no clear.
void ClearSurface(unsigned flags, unsigned argb, float depth, unsigned char stencil);
void DisableDepthStencil();
// 0 no culling; 1 removes clockwise and 2 counter-clockwise triangles, turning as GL sees them
// in window coordinates (y up).
void SetCullingMode(unsigned mode);

}  // namespace rinto
