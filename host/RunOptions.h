// Command-line options of the player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct RunOptions {
    // No window: SDL's offscreen video driver, GLES through EGL; audio off.
    bool headless = false;
    int windowWidth = 1280;
    int windowHeight = 720;
    // Quit after this many ticks of the frame clock; 0 runs until the window is closed.
    long frames = 0;
    // Every tick is 1/60 s and nothing sleeps. The default when headless.
    bool fixedStep = false;
    // A PNG of the displayed frame every N ticks; 0 for none.
    long screenshotEvery = 0;
    std::string screenshotDir;
    // Scripted input, see InputScript.
    std::string inputFile;
    // The run-wide seed of every random choice, for a run that repeats; the clock's without it.
    bool seedGiven = false;
    uint64_t seed = 0;
    // Where the document, caches and temporary directories live; empty for the default.
    std::string dataDir;
    std::string logFile;
    // "NAME=VALUE" build settings, checked by the application.
    std::vector<std::string> settings;
    bool testBuild = false;
    bool audio = true;
    // Without audio output, what the game plays is mixed on a virtual clock; when set it is
    // written to this WAV file.
    std::string audioWav;
    // Names the archive that serves this archive path, then exits without running the game.
    std::string which;
    bool help = false;

    // The story's automation flags: how the game starts and what stands in for the player.
    bool newGame = false;
    int selector = 0;  // with newGame
    bool selectorGiven = false;
    int loadSlot = -1;  // 0 ... 99; -1 none
    bool loadLast = false;
    std::vector<int> answers;  // choice positions among the shown items
    bool autoMode = false;
    bool skipMode = false;
    std::string traceFile;
    bool quitAfterStory = false;
    // The route check: one route's answers, or every route of the story.
    bool route = false;
    std::vector<int> routeAnswers;
    bool routeAll = false;
    long maxRoutes = 10000;
    long maxCommands = 100000;
    bool wrongRebuild = false;  // test builds: a rebuild that leaves one property out

    // False with `error` set for an unknown flag, a missing or malformed value, or a
    // contradictory combination.
    static bool Parse(int argc, const char* const* argv, RunOptions* options, std::string* error);
    static std::string Usage(const char* program);
};

}  // namespace host
