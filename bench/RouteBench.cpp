// Speed of the route tester: every route of a generated story of 1 000 voiced messages with 10
// binary choices (1 024 routes), explored through the scenario machine, and the same with the
// plain report built from it (each route's assets gathered once).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "route/RouteExplorer.h"
#include "route/RouteReport.h"
#include "script/Script.h"
#include "snr/Compiler.h"

namespace {

using namespace rinto;

// Each choice doubles the routes, 2^10 = 1024 in all, and takes 95 messages from the last part; an
// eleventh would push kLastMessages to -45.
constexpr int kChoices = 10;
constexpr int kCommonMessages = 45;  // per chapter, before its choice
constexpr int kBranchMessages = 25;  // per answer
// Comes to 1000 - 10 * (45 + 2 * 25) = 50. A negative result would make Messages add nothing, and
// the story would then exceed 1000 messages. A single route passes 10 * (45 + 25) + 50 = 750 of
// them.
constexpr int kLastMessages = 1000 - kChoices * (kCommonMessages + 2 * kBranchMessages);

// The caller's counter runs on through next, so each message of the story has its own text and
// voice name.
std::string Messages(int count, int& next) {
    std::string source;
    for (int i = 0; i < count; ++i, ++next) {
        const std::string n = std::to_string(next);
        source += "MSGSET text=\"「今日は" + n + "番目の話。」@vv" + n + ".\" wait=true\n";
    }
    return source;
}

std::unique_ptr<Script> GeneratedStory() {
    std::string source = "picture school \"bg_school\"\nvar c\nLAYERLOAD target=1 type=2 params=[school]\n";
    int next = 0;
    for (int chapter = 0; chapter < kChoices; ++chapter) {
        source += Messages(kCommonMessages, next);
        // Both Messages calls advance next, and C++ does not fix which runs first. Either answer
        // may get the lower numbers, but no number is used twice.
        source += "SELECT reg=c items=[\"右\", \"左\"]\nif c == 0 {\n" + Messages(kBranchMessages, next) +
                  "} else {\n" + Messages(kBranchMessages, next) + "}\n";
    }
    source += Messages(kLastMessages, next) + "exit\n";
    tool::snr::Compiler compiler;
    std::vector<uint8_t> image;
    if (!compiler.Compile({{"bench.scn", source}}, image)) return nullptr;
    return std::make_unique<Script>(image.data(), static_cast<uint32_t>(image.size()));
}

void BM_ExploreRoutes(benchmark::State& state) {
    const std::unique_ptr<Script> script = GeneratedStory();
    if (!script) return state.SkipWithError("the generated story does not compile");
    size_t routes = 0;
    for (auto _ : state) {
        // The story is compiled before the loop, so the time covers the exploration and the
        // release of its result.
        const tool::route::Exploration exploration = tool::route::RouteExplorer::Explore(*script, {});
        routes = exploration.routes.size();
        benchmark::DoNotOptimize(exploration.assets.data());
    }
    state.counters["routes"] = static_cast<double>(routes);
}
BENCHMARK(BM_ExploreRoutes)->Unit(benchmark::kMillisecond);

void BM_ExploreAndReport(benchmark::State& state) {
    const std::unique_ptr<Script> script = GeneratedStory();
    if (!script) return state.SkipWithError("the generated story does not compile");
    for (auto _ : state) {
        const tool::route::ExploreOptions options;
        // The exploration is timed here too; the report's own cost is the difference from
        // BM_ExploreRoutes.
        const tool::route::Exploration exploration = tool::route::RouteExplorer::Explore(*script, options);
        const tool::route::RouteReport report("bench.snr", exploration, options, {});
        benchmark::DoNotOptimize(report.Plain().size());
    }
}
BENCHMARK(BM_ExploreAndReport)->Unit(benchmark::kMillisecond);

}  // namespace
