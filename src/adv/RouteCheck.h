// The player's route check (`rinto-game --route`, `--route-all`): plays routes of the story
// through the real scene in auto mode, each as a new game with seed 0 and fresh system values
// (the route tester's assumptions), taking the route's answers at its choices. At every
// position where a choice is shown and at every chapter start it saves into a slot (through
// the save file's own encoding), loads that slot into a new scene, which replays and rebuilds,
// and compares the rebuilt screen, music and looping effects with those live play had there.
// The first difference fails the run with status 1 and a line naming the route and position.
//
// GL thread only. The scene calls the hooks; the player's quit handler calls OnStoryEnd.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Scene.h"

namespace rinto {

class ADV;
class ScreenSignature;

class RouteCheck {
public:
    using RouteList = std::vector<std::vector<int>>;

    // The routes come from `routes` once the scenario is loaded (right before the first scene),
    // so that a list worked out from the scenario can be given.
    static void Configure(std::function<RouteList()> routes);
    static bool IsActive();
    // Starts over, inactive (tests).
    static void Reset();

    // The first route's scene; null (with a line) when there is no route to play.
    static SceneFactory CreateFirstScene();

    // A choice waits for its answer. True holds the answer back: this point is being saved and
    // loaded, or the check failed.
    static bool HoldChoice(ADV& scene);
    // A chapter start (AUTOSAVE) is being played.
    static void AtChapterStart(ADV& scene);
    // The story ended and was saved. True when the check goes on with the next route; false
    // when the player should quit with ExitStatus().
    static bool OnStoryEnd();
    static int ExitStatus();
    // Every route played, or the check failed; a player that stops before is no pass.
    static bool IsFinished();

    // Test builds: the rebuild leaves one property (the alpha of every page and page layer)
    // where a new scene has it, so the check can be seen to fail.
    static void SetWrongRebuild(bool wrong);
    static bool IsWrongRebuild();

private:
    enum KIND { KIND_CHOICE, KIND_CHAPTER };
    static bool Check(ADV& scene, KIND kind);
    static bool NextRoute();
    static void Fail(int position, KIND kind, const std::string& why);
    static std::string RouteName();
};

}  // namespace rinto
