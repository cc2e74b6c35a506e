// Accommodations for the GL driver the host runs on (Mesa's software rasteriser on a desktop
// without a GPU). GL thread only.
#pragma once

namespace host {

// Keeps the driver that the current context loaded in memory until the process ends. Mesa
// unloads it with the last display, and what it leaves allocated then (LLVM state held by its
// statics) shows as leaks under AddressSanitizer in every program that drew anything; reloading
// it for each new context is slow as well. Call after a context has been created.
void KeepGLDriverLoaded();

}  // namespace host
