// The main of every test executable: headless drivers unless the caller chose others, so no test
// needs a display or a sound card.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <stdlib.h>

// Under LeakSanitizer: Mesa's driver keeps a few allocations for the life of the process. Keeping
// the driver mapped until exit lets the report name it, so those can be told from ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\nleak:libEGL_mesa.so\n"; }

namespace {

void KeepGLDriverLoaded() {
    if (dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE) == nullptr) {
        // Another layout of the driver folder: reports may then show its leaks as unknown.
        dlerror();
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    KeepGLDriverLoaded();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
