// rinto-game: the desktop player. Parses the flags, applies the build settings, and runs the
// game's application listener in the host engine.
#include <cstdio>
#include <functional>
#include <string>

#include "adv/RouteCheck.h"
#include "adv/StoryAutomation.h"
#include "adv/StoryTrace.h"
#include "app/Application.h"
#include "app/HostApp.h"
#include "app/SceneAfterFirstBoot.h"
#include "base/RunSeed.h"
#include "base/Settings.h"
#include "host/AppServices.h"
#include "host/Engine.h"
#include "host/Log.h"
#include "host/RunOptions.h"
#include "route/RouteExplorer.h"
#include "script/Script.h"
#include "storage/File.h"
#include "storage/Mount.h"

namespace {

// Set when --route-all found routes it cannot play: the run fails however the others go.
bool g_brokenRoutes = false;

// The route check: one route, or every route the route tester finds in the loaded scenario.
bool ConfigureRouteCheck(const host::RunOptions& options) {
    // The flag alone is not enough: the test-build setting must hold too. main applies
    // --test-build and the --set list before it calls ConfigureStory, so the setting is final when
    // it is read here.
    if (options.wrongRebuild && !rinto::Settings::GetBool("test-build")) {
        std::fprintf(stderr, "rinto-game: --wrong-rebuild is for test builds (--test-build)\n");
        return false;
    }
    // Both limits are copied by value into the callback below, which therefore holds no reference
    // to the options.
    rinto::tool::route::ExploreOptions explore;
    explore.maxRoutes = static_cast<uint64_t>(options.maxRoutes);
    explore.maxCommands = static_cast<uint64_t>(options.maxCommands);
    const bool all = options.routeAll;
    const std::vector<int> answers = options.routeAnswers;
    // The callback works out the routes when RouteCheck calls it, because the search reads
    // g_script, which need not be loaded while the flags are being handled.
    rinto::RouteCheck::Configure([all, answers, explore]() {
        using namespace rinto::tool::route;
        // A single route is played exactly as given, without a search. An empty answer list still
        // makes one route, one that supplies no answers.
        if (!all) return rinto::RouteCheck::RouteList{answers};
        rinto::RouteCheck::RouteList routes;
        // Without a script the list is empty and g_brokenRoutes stays as it was.
        if (!rinto::g_script) return routes;
        const Exploration exploration = RouteExplorer::Explore(*rinto::g_script, explore);
        for (const Route& route : exploration.routes) {
            // A route that never ends cannot be played to its end; rinto-tool route names it.
            if (route.end == END_ENDLESS || route.end == END_NO_COMMAND || route.end == END_FAULT) {
                std::fprintf(stderr, "route check: a route never ends (%s); see rinto-tool route\n",
                             RouteEndName(route.end));
                // The skipped route is missing from the list and so cannot fail by itself; this
                // flag carries the failure to main, which turns it into exit status 1.
                g_brokenRoutes = true;
                continue;
            }
            routes.push_back(Exploration::Answers(route));
        }
        // A cut search is only reported: it leaves g_brokenRoutes alone, so the routes that were
        // found decide the result.
        if (exploration.routesCut)
            std::printf("route check: --max-routes %llu cut the search; %llu answers were left to try\n",
                        static_cast<unsigned long long>(explore.maxRoutes),
                        static_cast<unsigned long long>(exploration.answersLeft));
        return routes;
    });
    rinto::RouteCheck::SetWrongRebuild(options.wrongRebuild);
    // Takes the first scene for the route check. ConfigureStory returns straight after this
    // function, so its own choice of scene cannot replace this one.
    rinto::DecideSceneAfterFirstBoot(&rinto::RouteCheck::CreateFirstScene);
    return true;
}

// The story's automation flags: the start-up opens the story they ask for, and the story's end
// may quit the player.
bool ConfigureStory(const host::RunOptions& options, host::Engine& engine) {
    rinto::StoryAutomation::Options story;
    // The last match wins: --load-last beats a slot, and a slot beats a new game. With newGame set
    // and loadSlot 2 the start is START_LOAD_SLOT; a negative loadSlot means no slot was asked
    // for, while 0 is a slot like the others.
    if (options.newGame) story.start = rinto::StoryAutomation::START_NEW_GAME;
    if (options.loadSlot >= 0) story.start = rinto::StoryAutomation::START_LOAD_SLOT;
    if (options.loadLast) story.start = rinto::StoryAutomation::START_LOAD_LAST;
    story.selector = options.selector;
    story.slot = options.loadSlot;
    story.answers = options.answers;
    story.autoMode = options.autoMode;
    story.skipMode = options.skipMode;
    story.quitAfterStory = options.quitAfterStory;
    rinto::StoryAutomation::Configure(story);
    // The handler keeps a reference to the engine, so the engine must outlive every story end;
    // main holds it until it returns.
    rinto::StoryAutomation::SetQuitHandler([&engine](int status) {
        // The route check plays its next route rather than quit, and answers for the run.
        if (rinto::RouteCheck::IsActive()) {
            // True means the route check goes on with another route, so the engine keeps running.
            // Otherwise its own verdict replaces the status the story passed in.
            if (rinto::RouteCheck::OnStoryEnd()) return;
            status = rinto::RouteCheck::ExitStatus();
        }
        engine.SetExitStatus(status);
        engine.Quit();
    });
    // An empty name means no trace was asked for. A file that cannot be opened stops the start-up,
    // and main exits with 2.
    if (!options.traceFile.empty() && !rinto::StoryTrace::Open(options.traceFile)) {
        std::fprintf(stderr, "rinto-game: cannot write the trace file %s\n", options.traceFile.c_str());
        return false;
    }
    if (options.route || options.routeAll) return ConfigureRouteCheck(options);
    // With START_NORMAL no scene is set here, and the usual choice after the first boot stands.
    if (story.start != rinto::StoryAutomation::START_NORMAL) {
        rinto::DecideSceneAfterFirstBoot(&rinto::StoryAutomation::CreateStoryScene);
    }
    return true;
}

}  // namespace

// Runs in a fixed order: flags, settings, seed, log, data directory, then either the archive
// lookup or the engine. A bad flag or a failed set-up exits with 2, a failed lookup or route check
// with 1; otherwise the engine's status is returned.
int main(int argc, char** argv) {
    host::RunOptions options;
    std::string error;
    if (!host::RunOptions::Parse(argc, argv, &options, &error)) {
        std::fprintf(stderr, "rinto-game: %s\n", error.c_str());
        return 2;
    }
    // Answered before the --set list is checked, so a misspelt setting name does not keep the user
    // from the list of known ones.
    if (options.help) {
        std::string usage = host::RunOptions::Usage("rinto-game");
        usage += "\nbuild settings (--set NAME=VALUE, or the environment variable RINTO_SET_NAME):\n";
        for (const rinto::Settings::Entry& entry : rinto::Settings::Known()) {
            char line[256];
            std::snprintf(line, sizeof(line), "  %-22s %s\n", entry.name, entry.meaning);
            usage += line;
        }
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    for (const std::string& assignment : options.settings) {
        if (!rinto::Settings::ParseOverride(assignment)) {
            std::fprintf(stderr, "rinto-game: --set %s: not NAME=VALUE with a known NAME (see --help)\n",
                         assignment.c_str());
            return 2;
        }
    }
    // Must come before AppServices::Configure and the route check, which both ask the setting
    // rather than the flag.
    if (options.testBuild) rinto::Settings::Override("test-build", "1");
    if (options.seedGiven) rinto::RunSeed::Set(options.seed);
    if (!options.logFile.empty() && !host::SetLogFile(options.logFile)) {
        std::fprintf(stderr, "rinto-game: cannot open the log file %s\n", options.logFile.c_str());
        return 2;
    }

    if (!host::AppServices::Configure(options.dataDir, rinto::Settings::GetBool("test-build"))) {
        std::fprintf(stderr, "rinto-game: cannot use the data directory %s\n",
                     host::AppServices::DataDir().c_str());
        return 2;
    }
    // A lookup needs the archives but no engine, so it ends the program here. The name is held in
    // its own string before the file layer is finalized; an archive called data would be printed
    // as data.rom.
    if (!options.which.empty()) {
        rinto::File::Initialize();
        rinto::MountAll();
        const std::string archive = rinto::WhichArchive(options.which.c_str());
        rinto::File::Finalize();
        if (archive.empty()) {
            std::fprintf(stderr, "rinto-game: no installed archive holds %s\n", options.which.c_str());
            return 1;
        }
        std::printf("%s\t%s.rom\n", options.which.c_str(), archive.c_str());
        return 0;
    }
    // The engine has to exist before ConfigureStory, whose quit handler refers to it, and
    // ConfigureStory has to precede Run, since it settles the first scene.
    host::Engine engine(options);
    if (!ConfigureStory(options, engine)) return 2;
    rinto::HostApp app;
    int status = engine.Run(app);
    // Closing the player early could leave a status of 0 although routes remain unplayed, so an
    // unfinished check is turned into a failure.
    if (rinto::RouteCheck::IsActive() && !rinto::RouteCheck::IsFinished()) {
        std::fprintf(stderr, "route check: the player stopped before every route was played\n");
        status = 1;
    }
    if (g_brokenRoutes) status = 1;
    rinto::StoryTrace::Close();
    host::SetLogFile("");
    return status;
}
