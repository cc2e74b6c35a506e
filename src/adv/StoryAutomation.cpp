/*
 * Holds the start-up options, a cursor into the list of answers and the quit handler as file-wide
 * state. Configure must come before the readers, which otherwise see the defaults;
 * CreateStoryScene turns the chosen start into a scene factory.
 */
#include "adv/StoryAutomation.h"

#include <utility>

#include "adv/ADV.h"
#include "host/Log.h"
#include "save/SaveData.h"

namespace rinto {
namespace {

StoryAutomation::Options g_options;
size_t g_nextAnswer = 0;
std::function<void(int)> g_quitHandler;

}  // namespace

// Rewinds the answers with the new options but leaves the quit handler in place; only Reset drops
// that.
void StoryAutomation::Configure(const Options& options) {
    g_options = options;
    g_nextAnswer = 0;
}

const StoryAutomation::Options& StoryAutomation::Get() {
    return g_options;
}

void StoryAutomation::Reset() {
    g_options = Options();
    g_nextAnswer = 0;
    g_quitHandler = nullptr;
}

// The cursor moves only while answers remain: with {2, 0} the calls give 2, 0, then -1 from there
// on.
int StoryAutomation::NextAnswer() {
    return g_nextAnswer < g_options.answers.size() ? g_options.answers[g_nextAnswer++] : -1;
}

bool StoryAutomation::HasAnswer() {
    return g_nextAnswer < g_options.answers.size();
}

void StoryAutomation::SetQuitHandler(std::function<void(int status)> handler) {
    g_quitHandler = std::move(handler);
}

SceneFactory StoryAutomation::CreateStoryScene() {
    switch (g_options.start) {
        case START_NEW_GAME:
            return CreateADV(ADV::NewGameData(g_options.selector));
        case START_LOAD_SLOT:
        case START_LOAD_LAST: {
            const bool last = g_options.start == START_LOAD_LAST;
            const GameData* data = nullptr;
            // The slot number is checked before it indexes the slots. The last-played record
            // ignores it, so a bad slot number does not block that start.
            const bool inRange = g_options.slot >= 0 && g_options.slot < SaveData::kSlotCount;
            if (g_saveData && (last || inRange))
                data = last ? &g_saveData->last : &g_saveData->slots[g_options.slot];
            if (!data || !data->used) {
                if (last) {
                    host::Log("StoryAutomation : the save data holds no last-played record");
                } else {
                    host::Log("StoryAutomation : save slot %d is empty", g_options.slot);
                }
                return nullptr;
            }
            return CreateADV(*data);
        }
        case START_NORMAL:
            break;
    }
    return nullptr;
}

// False tells the caller that no handler was set and nothing was done.
bool StoryAutomation::RequestQuit(int status) {
    if (!g_quitHandler) return false;
    g_quitHandler(status);
    return true;
}

}  // namespace rinto
