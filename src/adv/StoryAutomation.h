// What the player's automation flags ask of the story: how the game starts (a new story or a
// saved one instead of the usual start), the answers given to choices, auto or skip mode from
// the story's start, and whether the player quits once the story has ended. Set once at
// start-up; GL thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/Scene.h"

namespace rinto {

class StoryAutomation {
public:
    enum START {
        START_NORMAL,     // the game starts as it normally does
        START_NEW_GAME,   // a new story with `selector`
        START_LOAD_SLOT,  // the save slot `slot`
        START_LOAD_LAST,  // the last-played record
    };

    struct Options {
        START start = START_NORMAL;
        int selector = 0;
        int slot = 0;
        // Choice positions among the shown items, given in turn whenever a choice waits.
        std::vector<int> answers;
        bool autoMode = false;
        bool skipMode = false;
        bool quitAfterStory = false;
    };

    static void Configure(const Options& options);
    static const Options& Get();
    // Starts over with the defaults and no quit handler (tests).
    static void Reset();

    // The next answer, or -1 once the list is used up (choices then wait for input).
    static int NextAnswer();
    static bool HasAnswer();

    // The story the flags start (a new game, or the slot or the last-played record of
    // g_saveData); null, with a log line, for an empty record or when no story is asked for.
    static SceneFactory CreateStoryScene();

    // Called with the exit status when the story has ended and quitAfterStory is set; the
    // player quits from it.
    static void SetQuitHandler(std::function<void(int status)> handler);
    // True when a handler took the request.
    static bool RequestQuit(int status);
};

}  // namespace rinto
