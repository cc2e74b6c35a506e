#include "host/GLDriver.h"

namespace host {

// The browser owns the WebGL implementation; there is no driver library to hold.
void KeepGLDriverLoaded() {}

}  // namespace host
