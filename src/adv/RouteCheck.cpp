#include "adv/RouteCheck.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "adv/Context.h"
#include "adv/GameState.h"
#include "adv/ScreenSignature.h"
#include "adv/StoryAutomation.h"
#include "app/Application.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"
#include "sound/BGMPlayer.h"

namespace rinto {
namespace {

struct Pending {
    int position;
    int kind;
    ScreenSignature live;
};

struct State {
    std::function<RouteCheck::RouteList()> source;
    RouteCheck::RouteList routes;
    size_t route = 0;
    std::optional<Pending> pending;
    // The last point checked, so a hook called again for it passes.
    int checkedPosition = -1;
    int checkedKind = -1;
    int roundTrips = 0;
    int routeTrips = 0;
    int status = 0;
    bool failed = false;
    bool finished = false;  // failed, or every route played
    bool wrongRebuild = false;
    // The player's settings while the check plays with its own.
    std::optional<ConfigData> playerConfig;
};

State g_check;
bool g_active = false;

const char* KindName(int kind) {
    return kind == 0 ? "choice" : "chapter start";
}

std::string Join(const std::vector<int>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
    return text.empty() ? "none" : text;
}

// What is compared is shown at choices and chapter starts, whatever the pace of the text and the
// voices on the way: the fastest text and auto mode and no voices cut a route's frames several
// times. The player's own settings come back when the check ends.
void UseCheckConfig() {
    if (!g_saveData) return;
    if (!g_check.playerConfig) g_check.playerConfig = g_saveData->config;
    g_saveData->config.textSpeed = 100;
    g_saveData->config.autoSpeed = 100;
    g_saveData->config.voiceMask = 0;
}

void RestorePlayerConfig() {
    if (g_saveData && g_check.playerConfig) g_saveData->config = *g_check.playerConfig;
    g_check.playerConfig.reset();
}

// A new story for the current route: what the route tester assumed, seed 0 and system values
// as in a fresh save.
SceneFactory RouteScene() {
    const std::vector<int>& answers = g_check.routes[g_check.route];
    StoryAutomation::Options options = StoryAutomation::Get();
    options.start = StoryAutomation::START_NEW_GAME;
    options.answers = answers;
    options.autoMode = true;
    options.skipMode = false;
    options.quitAfterStory = true;
    StoryAutomation::Configure(options);
    if (g_saveData) g_saveData->system = SystemData();
    UseCheckConfig();
    if (g_bgmPlayer) g_bgmPlayer->Stop(0);
    g_check.pending.reset();
    g_check.checkedPosition = -1;
    g_check.checkedKind = -1;
    g_check.routeTrips = 0;
    GameData data = ADV::NewGameData(0);
    data.seed = 0;
    return CreateADV(data);
}

}  // namespace

void RouteCheck::Configure(std::function<RouteList()> routes) {
    g_check = State();
    g_check.source = std::move(routes);
    g_active = true;
}

bool RouteCheck::IsActive() {
    return g_active;
}

void RouteCheck::Reset() {
    g_check = State();
    g_active = false;
}

void RouteCheck::SetWrongRebuild(bool wrong) {
    g_check.wrongRebuild = wrong;
}
bool RouteCheck::IsWrongRebuild() {
    return g_active && g_check.wrongRebuild;
}
int RouteCheck::ExitStatus() {
    return g_check.status;
}
bool RouteCheck::IsFinished() {
    return g_check.finished;
}

std::string RouteCheck::RouteName() {
    return "route " + std::to_string(g_check.route + 1) + " (answers " + Join(g_check.routes[g_check.route]) +
           ")";
}

SceneFactory RouteCheck::CreateFirstScene() {
    if (g_check.source) g_check.routes = g_check.source();
    if (g_check.routes.empty()) {
        std::fprintf(stderr, "route check: no route to play\n");
        g_check.status = 1;
        g_check.finished = true;
        StoryAutomation::RequestQuit(1);
        return nullptr;
    }
    return RouteScene();
}

void RouteCheck::Fail(int position, KIND kind, const std::string& why) {
    std::fprintf(stderr, "route check: %s: at position %d (%s) %s\n", RouteName().c_str(), position,
                 KindName(kind), why.c_str());
    g_check.failed = true;
    g_check.finished = true;
    g_check.status = 1;
    RestorePlayerConfig();
    StoryAutomation::RequestQuit(1);
}

bool RouteCheck::Check(ADV& scene, KIND kind) {
    if (!g_active || g_check.finished) return g_check.finished;
    ADV::Context* context = scene.GetContext();
    if (!context) return false;
    const int position = context->GetState().position;
    const bool withWindow = kind == KIND_CHOICE;
    if (g_check.pending && g_check.pending->position == position && g_check.pending->kind == kind) {
        const std::string diff = g_check.pending->live.Diff(ScreenSignature::Capture(scene, withWindow));
        g_check.pending.reset();
        g_check.checkedPosition = position;
        g_check.checkedKind = kind;
        if (!diff.empty()) {
            Fail(position, kind, "the rebuilt screen differs from live play: " + diff);
            return true;
        }
        ++g_check.roundTrips;
        ++g_check.routeTrips;
        return false;
    }
    if (g_check.pending) {
        Fail(position, kind,
             "the loaded game went on past position " + std::to_string(g_check.pending->position) +
                 " without stopping there");
        return true;
    }
    if (position == g_check.checkedPosition && kind == g_check.checkedKind) return false;

    Pending pending{position, kind, ScreenSignature::Capture(scene, withWindow)};
    // A real save: the slot goes through the save file's encoding and back.
    SaveData save = g_saveData ? *g_saveData : SaveData();
    const int slot = g_check.roundTrips % SaveData::kSlotCount;
    save.slots[slot] = context->GetLiveGameData();
    SaveFile::Key key;
    std::vector<u8> file;
    auto loaded = std::make_unique<SaveData>();
    if (!SaveFile::GetConfiguredKey(key) || !SaveFile::Encode(save, key, file) ||
        SaveFile::Decode(file.data(), file.size(), key, *loaded) != SaveFile::RESULT_OK) {
        Fail(position, kind, "the save could not be written and read back");
        return true;
    }
    if (g_saveData) g_saveData->slots[slot] = loaded->slots[slot];
    g_check.pending = std::move(pending);
    // The music plays on across scenes; a load must bring back its own.
    if (g_bgmPlayer) g_bgmPlayer->Stop(0);
    ChangeScene(CreateADV(loaded->slots[slot]));
    return true;
}

bool RouteCheck::HoldChoice(ADV& scene) {
    if (Check(scene, KIND_CHOICE)) return true;
    if (!g_active || g_check.finished || StoryAutomation::HasAnswer()) return false;
    // The route's answers are used up: a route that loops back to an earlier choice ends here.
    if (!NextRoute()) StoryAutomation::RequestQuit(g_check.status);
    return true;
}

void RouteCheck::AtChapterStart(ADV& scene) {
    Check(scene, KIND_CHAPTER);
}

bool RouteCheck::NextRoute() {
    std::printf("route check: %s: %d positions saved, loaded and rebuilt as played\n", RouteName().c_str(),
                g_check.routeTrips);
    if (++g_check.route >= g_check.routes.size()) {
        g_check.finished = true;
        RestorePlayerConfig();
        std::printf("route check: %zu route%s, %d round trips, every rebuild as played\n",
                    g_check.routes.size(), g_check.routes.size() == 1 ? "" : "s", g_check.roundTrips);
        std::fflush(stdout);
        return false;
    }
    ChangeScene(RouteScene());
    return true;
}

bool RouteCheck::OnStoryEnd() {
    if (!g_active || g_check.finished) return false;
    if (g_check.pending) {
        Fail(g_check.pending->position, static_cast<KIND>(g_check.pending->kind),
             "the loaded game ended without stopping there");
        return false;
    }
    return NextRoute();
}

}  // namespace rinto
