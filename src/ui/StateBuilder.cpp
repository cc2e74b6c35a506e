/*
 * Replays a story without showing it and copies the place it reached into a plain record for a
 * thumbnail. The constructor sets up a context of the Watch kind, Run hands it to the scene
 * loader's replay, and GetState reads the result. The replay and Watch share stop_: Watch raises
 * it from inside Parse when the caller aborts or a limit is spent. GetState also works after a
 * stopped run and then gives the state reached so far.
 */
#include "ui/StateBuilder.h"

#include <algorithm>
#include <utility>

#include "adv/GameState.h"
#include "adv/SceneLoader.h"
#include "adv/StoryFlags.h"
#include "base/SJIS.h"
#include "base/UTF.h"
#include "host/Log.h"
#include "message/MessageTextParser.h"

namespace rinto {
namespace {

// UTF-8 as it reads: the scenario keeps hiragana in the half-width range, which the message
// window widens as it parses.
std::string ToUtf8(const char* sjis) {
    // A null line, such as a chapter line that was not set, becomes an empty string. The text
    // passes through UTF-32 so that each character is widened as one unit.
    if (!sjis) return std::string();
    std::u32string text = UTF::ToUTF32(UTF::ToUTF8(SJIS::ToUTF16(sjis)));
    for (char32_t& code : text) code = HanToZen(code);
    return UTF::ToUTF8(text);
}

// A still picture does not shake: the quake amplitudes keep their defaults.
void Steady(int (&properties)[ThumbMaker::kProperties], const int (&defaults)[ThumbMaker::kProperties]) {
    properties[Layer::PROP_QUAKE_X_AMP] = defaults[Layer::PROP_QUAKE_X_AMP];
    properties[Layer::PROP_QUAKE_Y_AMP] = defaults[Layer::PROP_QUAKE_Y_AMP];
}

}  // namespace

// The context the replay steps, counting what it spends: Parse is where a scenario that loops
// without a story command, or without ever reaching the position, would keep the worker.
class ThumbMaker::StateBuilder::Watch : public ADV::Context {
public:
    Watch(Scripter::Listener* listener, const Script* script, const GameData& data,
          const std::atomic<bool>& abort, std::atomic<bool>& stop)
        : Context(listener, script, data), abort_(abort), stop_(stop) {}

    void Parse() override {
        // A command that is still waiting costs nothing; only calls that go on to parse count
        // towards the limits.
        if (GetCommand()) return;
        if (abort_.load(std::memory_order_relaxed)) {
            stop_.store(true, std::memory_order_relaxed);
            return;
        }
        Context::Parse();
        // Counts the parses in a row that gave no command. Seven empty ones followed by a command
        // start again at 0, while the eighth in a row ends the replay.
        idle_ = GetCommand() ? 0 : idle_ + 1;
        if (idle_ >= kIdleBudgets || ++commands_ >= kCommandBudget) {
            // Logs only when this limit is what stops the run, not when the flag was already up.
            if (!stop_.load(std::memory_order_relaxed))
                host::Log("Thumb : the replay to position %u stopped at %d (no end in sight)",
                          GetTargetPosition(), GetState().position);
            stop_.store(true, std::memory_order_relaxed);
        }
    }

private:
    const std::atomic<bool>& abort_;
    std::atomic<bool>& stop_;
    int idle_ = 0;
    uint64_t commands_ = 0;
};

ThumbMaker::StateBuilder::StateBuilder(const GameData& data, const Script* script,
                                       std::shared_ptr<const StoryFlags> flags,
                                       const std::atomic<bool>& abort)
    : abort_(abort) {
    // Without a script there is no context: Run does nothing and GetState returns the default
    // state.
    if (!script) return;
    context_ = std::make_unique<Watch>(&commands_, script, data, abort_, stop_);
    context_->SetLive(false);
    // The context gets a flag set in either case; a null argument becomes an empty one.
    context_->SetFlags(flags ? std::move(flags) : std::make_shared<const StoryFlags>());
}

ThumbMaker::StateBuilder::~StateBuilder() = default;

void ThumbMaker::StateBuilder::Run() {
    if (!context_) return;
    ADV::SceneLoader::Replay(context_, stop_);
}

std::unique_ptr<ThumbMaker::State> ThumbMaker::StateBuilder::GetState() const {
    auto result = std::make_unique<State>();
    // An untouched game state serves twice: as the result when there is no context, and as the
    // source of the resting quake amplitudes.
    ADV::GameState defaults;
    const ADV::GameState& state = context_ ? context_->GetState() : defaults;
    const int(&neutral)[kProperties] = defaults.screenProperties;
    for (int i = 0; i < ADV::GameState::kSlots; ++i) {
        const ADV::GameState::LayerRecord& record = state.slots[i].front;
        if (record.type < 0) continue;
        // Used slots are packed together in slot order: slots 0, 3 and 7 become entries 0, 1 and
        // 2. The original slot number is not kept, only the layer id. The array must have room for
        // each slot of the game state.
        State::Entry& entry = result->layers[result->layerCount++];
        entry.type = record.type;
        entry.layerId = record.layerId;
        std::copy(std::begin(record.params), std::end(record.params), entry.params);
        std::copy(std::begin(record.properties), std::end(record.properties), entry.properties);
        // Comes after the copy, which would otherwise bring the saved quake amplitudes back.
        Steady(entry.properties, neutral);
    }
    std::copy(std::begin(state.screenProperties), std::end(state.screenProperties), result->screenProperties);
    std::copy(std::begin(state.frontProperties), std::end(state.frontProperties), result->frontProperties);
    Steady(result->screenProperties, neutral);
    Steady(result->frontProperties, neutral);
    for (int k = 0; k < 2; ++k) result->saveInfo[k] = ToUtf8(state.saveInfo[k].current);
    result->message = ToUtf8(state.messageText);
    result->position = state.position;
    return result;
}

}  // namespace rinto
