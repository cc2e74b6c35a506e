// rinto-tool route: every route of a story played through the scenario's machine, every asset
// each route names looked up in the game's archives.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "ReaderLog.h"
#include "ToolArgs.h"
#include "ToolCommand.h"
#include "route/RouteExplorer.h"
#include "route/RouteReport.h"
#include "script/Script.h"
#include "snr/ScenarioFile.h"
#include "storage/File.h"
#include "storage/Mount.h"

namespace rinto::tool::route {
namespace {

void Usage(FILE* out) {
    std::fprintf(
        out,
        "usage: rinto-tool route MAIN.snr [--archives DIR] [--selector N] [--max-routes N]\n"
        "                        [--max-commands N] [--json]\n\n"
        "Plays every route of the story: every shown item of every choice, system values as each\n"
        "route sets them. For each route it prints the answers (as rinto-game --answers takes them),\n"
        "its length, its endings and how many assets it names; then every asset missing from the\n"
        "game's archives in DIR (patch archives over the base data, as in the game), broken table\n"
        "references, routes that never end, read flags used by two messages, messages no route\n"
        "reaches and choice items no route shows. Without --archives only table entries are checked.\n\n"
        "  --selector N      the scenario selector the story starts with (default 0)\n"
        "  --max-routes N    stop the search after N routes (default 10000)\n"
        "  --max-commands N  cut a route after N story commands (default 100000)\n"
        "  --json            the report as JSON\n\n"
        "Exit status 1 when an asset is missing or a route is broken, 2 for a usage error.\n");
}

struct Options {
    std::string story;
    std::string archives;
    bool json = false;
    ExploreOptions explore;
};

// Returns 0 to go on, 2 for a usage error and -1 when help was printed; RunRoute turns -1 into
// exit status 0.
int ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help works at any place where an option is expected. After an option that takes a value
        // it is consumed as that value.
        if (IsHelpOption(arg)) {
            Usage(stdout);
            return -1;
        }
        // Handled before the general option branch, which demands a value after the option.
        if (arg == "--json") {
            options.json = true;
            continue;
        }
        // A lone "-" is not an option and is taken as the story's name.
        if (arg.size() > 1 && arg[0] == '-') {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "route: %s needs a value\n", arg.c_str());
                return 2;
            }
            // The next argument is consumed even if it starts with a dash, so "--selector -5"
            // works.
            const char* value = argv[++i];
            long long number = 0;
            bool ok = true;
            if (arg == "--archives") {
                options.archives = value;
                // An empty folder name is refused because RunRoute reads it as "no archive check
                // wanted".
                ok = !options.archives.empty();
            } else if (arg == "--selector") {
                // The range is that of a short, which the walker casts the selector to. The number
                // is stored before ok is tested, but a bad value ends the command below before it
                // is used.
                ok = ParseInteger(value, -32768, 32767, number);
                options.explore.selector = static_cast<int>(number);
            } else if (arg == "--max-routes") {
                ok = ParseInteger(value, 1, 100000000, number);
                options.explore.maxRoutes = static_cast<uint64_t>(number);
            } else if (arg == "--max-commands") {
                ok = ParseInteger(value, 1, 1000000000, number);
                options.explore.maxCommands = static_cast<uint64_t>(number);
            } else {
                std::fprintf(stderr, "route: unknown option %s\n", arg.c_str());
                return 2;
            }
            if (!ok) {
                std::fprintf(stderr, "route: bad value '%s' for %s\n", value, arg.c_str());
                return 2;
            }
            continue;
        }
        if (!options.story.empty()) {
            std::fprintf(stderr, "route: one story at a time (%s and %s)\n", options.story.c_str(),
                         arg.c_str());
            return 2;
        }
        options.story = arg;
    }
    if (options.story.empty()) {
        Usage(stderr);
        return 2;
    }
    return 0;
}

// Looks every named file up in the game's mount table of `directory`. False, after one line,
// when the folder holds none of the game's archives.
bool CheckAssets(const std::string& directory, const Exploration& exploration, AssetCheck& check) {
    // The error_code overload makes a missing or unreadable folder give false here instead of
    // throwing.
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) {
        snr::FileError(directory, "not a folder of archives");
        return false;
    }
    // The absent optional archives would each be logged; the game's set is rarely complete.
    ReaderLog log;
    // The mount table and the lookups need the file system up, so everything up to Finalize stays
    // between these two calls.
    File::Initialize();
    MountAll(directory);
    bool any = false;
    // The table can hold entries with no archive open; one open archive is enough to go on.
    for (const File::ArchiveInfo& info : File::GetMountTable()) any = any || info.archive != nullptr;
    check.checked = true;
    // Runs parallel to the exploration's assets, with the same index in both. An empty string
    // means that the asset was not found or has no path to look up.
    check.archives.assign(exploration.assets.size(), "");
    for (size_t i = 0; i < exploration.assets.size(); ++i) {
        const std::string& path = exploration.assets[i].name.path;
        File::ExistInfo info;
        // Assets without a path are broken table references and are not searched for. For a found
        // file the archive's bare name is kept: "data/base.bin" becomes "base".
        if (!path.empty() && File::Exist(path.c_str(), info))
            check.archives[i] = std::filesystem::path(info.path).stem().string();
    }
    // The archive names have been copied into strings by now, so nothing below needs the mount
    // table.
    File::Finalize();
    if (!any) snr::FileError(directory, "holds none of the game's archives (" + log.FirstLine() + ")");
    return any;
}

int RunRoute(int argc, char** argv) {
    Options options;
    // A nonzero status ends the command here, before the story is loaded.
    if (const int status = ParseOptions(argc, argv, options); status != 0) return status < 0 ? 0 : status;
    const std::unique_ptr<Script> script = snr::LoadScenario(options.story);
    if (!script) return 1;
    const Exploration exploration = RouteExplorer::Explore(*script, options.explore);
    AssetCheck check;
    // Stops without a report when no archive could be opened, as otherwise every asset would be
    // listed as missing.
    if (!options.archives.empty() && !CheckAssets(options.archives, exploration, check)) return 1;
    const RouteReport report(options.story, exploration, options.explore, std::move(check));
    const std::string text = options.json ? report.Json() : report.Plain();
    // Written with fputs because the text may contain percent signs, which printf would interpret.
    std::fputs(text.c_str(), stdout);
    return report.HasErrors() ? 1 : 0;
}

}  // namespace
}  // namespace rinto::tool::route

RINTO_TOOL_COMMAND(route, "play every route of a story, check the assets it names",
                   rinto::tool::route::RunRoute);
