// The main of every test executable: headless drivers unless the caller chose others, so no test
// needs a display or a sound card.
#include <gtest/gtest.h>
#include <stdlib.h>

// Under LeakSanitizer: Mesa keeps a few allocations for the life of the process from the first
// context on. They can only be told apart by the library on their stack, which the fast unwinder
// does not reach.
extern "C" const char* __lsan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libEGL_mesa.so\n"; }

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
