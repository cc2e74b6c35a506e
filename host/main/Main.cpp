// rinto-game: the desktop player. Parses the flags, applies the build settings, and runs the
// game's application listener in the host engine.
#include <cstdio>
#include <string>

#include "adv/StoryAutomation.h"
#include "adv/StoryTrace.h"
#include "app/Application.h"
#include "app/HostApp.h"
#include "app/StartUp.h"
#include "base/RunSeed.h"
#include "base/Settings.h"
#include "host/AppServices.h"
#include "host/Engine.h"
#include "host/Log.h"
#include "host/RunOptions.h"

namespace {

// The story's automation flags: the start-up opens the story they ask for, and the story's end
// may quit the player.
bool ConfigureStory(const host::RunOptions& options, host::Engine& engine) {
    rinto::StoryAutomation::Options story;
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
    rinto::StoryAutomation::SetQuitHandler([&engine](int status) {
        engine.SetExitStatus(status);
        engine.Quit();
    });
    if (!options.traceFile.empty() && !rinto::StoryTrace::Open(options.traceFile)) {
        std::fprintf(stderr, "rinto-game: cannot write the trace file %s\n", options.traceFile.c_str());
        return false;
    }
    if (story.start != rinto::StoryAutomation::START_NORMAL) {
        rinto::SetFirstScene(rinto::CreateStartUp(&rinto::StoryAutomation::CreateStoryScene));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    host::RunOptions options;
    std::string error;
    if (!host::RunOptions::Parse(argc, argv, &options, &error)) {
        std::fprintf(stderr, "rinto-game: %s\n", error.c_str());
        return 2;
    }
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
    host::Engine engine(options);
    if (!ConfigureStory(options, engine)) return 2;
    rinto::HostApp app;
    const int status = engine.Run(app);
    rinto::StoryTrace::Close();
    host::SetLogFile("");
    return status;
}
