// Plays every route of a story through the scenario's own machine: at each SELECT the walk
// forks once per shown item, so every way through the story's choices is taken once. The item
// masks come from the machine itself, and system values are the route's own: SGET reads what
// the route's SSETs wrote, 0 before that, as in a fresh save.
//
// Positions are counted by the adventure scene's own decoder (every message outside an event,
// every choice shown while no message is, every choice taken, chapter start, event start and
// end), so a route's positions are the ones a save of that route records.
//
// A route ends at its EXIT, at a fault of the machine, when it returns to the state of an
// earlier choice on the same route (a loop the player may go round for ever; the other answers
// of that choice are explored anyway), when it repeats a state without any choice between (it
// would never end), after too many instructions without a story command, or at the command
// bound. Two states are compared without the random seed when no random number was drawn
// between them, since the seed's advance changes nothing then.
//
// Not thread-safe; the script must outlive the result (messages and items point into it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "route/AssetNamer.h"
#include "script/ScriptFormat.h"

namespace rinto {
class Script;
}

namespace rinto::tool::route {

struct ExploreOptions {
    int selector = 0;
    uint64_t maxRoutes = 10000;
    uint64_t maxCommands = 100000;  // per route
};

// One distinct file (or broken table reference) named anywhere in the story.
struct Asset {
    AssetName name;
};

// A command that names an asset.
struct AssetUse {
    int asset;         // index into Exploration::assets
    int position;      // the position counter when the command was decoded
    uint32_t command;  // 1-based count of the command within its route
    uint32_t pc;       // offset of the command in the scenario
    uint8_t opcode;
};

struct ChoiceTaken {
    uint32_t pc;   // the SELECT's offset
    int position;  // the position counter while the choice is shown
    int cursor;    // the answer: the taken entry among the shown ones
    int item;      // the taken item's index in the SELECT's list
    int ending;    // the item's ending mark (SelectAttr), 0 none
};

enum RouteEnd : uint8_t {
    END_EXIT,           // the story's own end
    END_CHOICE_LOOP,    // back at the state of an earlier choice (loopChoice)
    END_ENDLESS,        // a state repeated without a choice: the story never ends here
    END_NO_COMMAND,     // too many instructions without a story command
    END_FAULT,          // the machine stopped on a broken instruction
    END_COMMAND_BOUND,  // cut by ExploreOptions::maxCommands
};

struct Route {
    std::vector<ChoiceTaken> choices;
    uint64_t commands = 0;
    int positions = 0;  // the position counter at the end
    RouteEnd end = END_EXIT;
    int exitValue = 0;
    uint32_t endPc = 0;   // offset of the last command decoded
    int loopChoice = -1;  // END_CHOICE_LOOP: index into `choices` of the choice returned to
    int segment = -1;     // the route's last stretch (Exploration::segments)
};

// The commands of a route between two choices; routes that share a beginning share its
// segments.
struct Segment {
    int parent = -1;  // the stretch before the choice that began this one
    std::vector<AssetUse> assets;
};

struct MessageSite {
    uint32_t pc;
    int readId;
    const char* text = nullptr;  // Shift-JIS, into the script
    bool reached = false;
    int firstRoute = -1;  // index of the first route that reached it, and its position there
    int firstPosition = 0;
};

struct ChoiceSite {
    uint32_t pc;
    int count = 0;                                     // items in the SELECT's list
    const char* items[rinto::snr::kSelectItems] = {};  // Shift-JIS, into the script
    unsigned shownItems = 0;                           // bit i: item i was shown on some route
    bool reached = false;
    bool passedEmpty = false;  // reached with no item enabled (the scene passes it)
    int firstRoute = -1;
    int firstPosition = 0;
};

struct Exploration {
    std::vector<Route> routes;  // in answer order: answers 0 before 1 at every choice
    std::vector<Segment> segments;
    std::vector<Asset> assets;
    std::vector<MessageSite> messages;  // every MSGSET of the code, in code order
    std::vector<ChoiceSite> choices;    // every SELECT of the code, in code order
    // The route bound stopped the search with this many answers still to try.
    bool routesCut = false;
    uint64_t answersLeft = 0;

    // The route's answers, as `--answers` takes them.
    static std::vector<int> Answers(const Route& route);
    // Each asset the route names, once, at the first command that names it, in route order.
    std::vector<AssetUse> RouteAssets(const Route& route) const;
};

class RouteExplorer {
public:
    static Exploration Explore(const Script& script, const ExploreOptions& options);
};

// "exit", "choice loop", ...
const char* RouteEndName(RouteEnd end);
// "gendai", "morevi", "bad"; null for 0.
const char* EndingName(int ending);

}  // namespace rinto::tool::route
