/*
 * Carries the scene from one story context to the next in steps that a state word counts: 0 while
 * the worker replays, 1 once it is done, 2 while layers load, 3 to place them, 4 to start the
 * dissolve, 5 while it runs, and -1 when the task can be removed. The worker's only step is the
 * first; Update does the rest on its own thread. The game state the replay leaves is turned into a
 * list of loads, which is polled until it is drained and then used up in placing the layers.
 */
#include "adv/SceneLoader.h"

#include <cstdio>
#include <string>
#include <utility>

#include "adv/RouteCheck.h"
#include "adv/StoryFlags.h"
#include "adv/StoryTrace.h"
#include "adv/commands/LAYERLOAD.h"
#include "graphics/MaskTexture.h"
#include "host/Log.h"
#include "layers/AnimationLayer.h"
#include "layers/BustupLayer.h"
#include "layers/LayerGroup.h"
#include "layers/LayerLoader.h"
#include "layers/MarkCG.h"
#include "layers/ScreenLayer.h"
#include "message/MessageLayer.h"
#include "message/SelectLayer.h"
#include "sound/BGMPlayer.h"

namespace rinto {
namespace {

constexpr const char* kMaskPath = "/default.msk";

// The screen, message and choice layers use this plain version, so the wrong rebuild changes only
// the pages and their layers.
void ResetProperties(Layer* layer, const int (&values)[ADV::GameState::kProperties]) {
    if (!layer) return;
    for (int i = 0; i < ADV::GameState::kProperties; ++i)
        layer->GetProperty(i)->Reset(static_cast<float>(values[i]));
}

// The pages and their layers as a load restores them; the route check's deliberately wrong
// rebuild (test builds) leaves their alpha as it was.
void RestorePageLayer(Layer* layer, const int (&values)[ADV::GameState::kProperties]) {
    if (!layer) return;
    const bool wrong = RouteCheck::IsWrongRebuild();
    for (int i = 0; i < ADV::GameState::kProperties; ++i) {
        if (wrong && i == Layer::PROP_ALPHA) continue;
        layer->GetProperty(i)->Reset(static_cast<float>(values[i]));
    }
}

}  // namespace

// The caller's pointer is left empty. The old context is kept alive until the dissolve has ended.
ADV::SceneLoader::SceneLoader(ADV* scene, std::unique_ptr<Context>& context, int mode)
    : scene_(scene), mode_(mode), oldContext_(scene->TakeContext()), context_(std::move(context)) {
    scene_->SetLayersLive(false);
    scene_->ShowButtons(false);
    // The GL thread keeps writing the save data while the worker decodes.
    context_->SetLive(false);
    context_->SetFlags(StoryFlags::Copy());
    // Read before the thread starts: from then on the worker may advance the context or replace it
    // with another.
    startPosition_ = static_cast<unsigned>(context_->GetState().position);
    // Started last, because the worker uses the context and its flags at once.
    worker_ = std::thread(&SceneLoader::ThreadMain, this);
}

ADV::SceneLoader::~SceneLoader() {
    // Destroying a joinable std::thread would terminate the program, and the worker still uses
    // members of this object. The flag carries no data of its own, so relaxed order is enough.
    abort_.store(true, std::memory_order_relaxed);
    if (worker_.joinable()) worker_.join();
}

// The context is passed by reference because a replay that runs into the story's end puts a new
// one in its place.
void ADV::SceneLoader::Replay(std::unique_ptr<Context>& context, const std::atomic<bool>& abort) {
    auto aborted = [&abort] { return abort.load(std::memory_order_relaxed); };
    while (!context->CheckCmds()) {
        if (aborted()) return;
        const int step = context->Resume();
        if (step != Context::STEP_STOPPED) continue;
        // A stop that is not the story's end also ends the replay, even short of the target.
        if (!context->GetState().exiting) break;
        // The story ends before the target: replay to the last stop before the end instead.
        const unsigned reached = static_cast<unsigned>(context->GetState().position);
        // Copied out first, since the old context is dropped below. With target 120 and an end at
        // 87, the miss is counted and noted, and the loop goes on with a context made by Jump(87).
        Context::Misfit misfit = context->GetMisfit();
        ++misfit.targetsMissed;
        char text[120];
        std::snprintf(text, sizeof text, "the story ends at position %u, before the target %u", reached,
                      context->GetTargetPosition());
        misfit.Note(text);
        std::unique_ptr<Context> next = context->Jump(reached);
        // The new context must run under the same conditions as the old one: live state, flags and
        // event skip are carried over by hand.
        next->SetLive(context->IsLive());
        next->SetFlags(context->GetFlags());
        next->SetEventSkip(context->IsEventSkip());
        next->GetMisfit() = std::move(misfit);
        context = std::move(next);
    }
    if (!context->IsEventSkip()) return;
    // The event is -1 outside events, so leaving the event ends the loop; a stop inside it does
    // too.
    while (context->GetState().event >= 0) {
        if (aborted()) return;
        if (context->Skip() == Context::STEP_STOPPED) break;
    }
}

void ADV::SceneLoader::ThreadMain() {
    Replay(context_, abort_);
    // The release store pairs with the acquire load in Update, which makes the replayed context
    // visible there. It is reached after an abort as well, but only the destructor aborts, so no
    // Update follows.
    state_.store(1, std::memory_order_release);
    busy_.Release();
}

void ADV::SceneLoader::ReportMisfit() {
    const Context::Misfit& misfit = context_->GetMisfit();
    if (!misfit.Any()) return;
    host::Log("ADV : this save was made with another version of the story: %s", misfit.details.c_str());
    scene_->ShowNotice("このセーブデータは別の版のシナリオで作られたため、近い場面から再開しました。");
}

// Makes two entries for each slot, front then back: slot 3 gets entries 6 and 7. Empty slots get
// entries too, without a loader, so that placing them clears whatever the page held.
void ADV::SceneLoader::PlanLoads() {
    const GameState& state = context_->GetState();
    const Script* script = context_->GetScript();
    loads_.clear();
    loads_.reserve(GameState::kSlots * 2);
    auto loaderFor = [script](const GameState::LayerRecord& record) -> std::unique_ptr<LayerLoader> {
        if (record.type < 0) return nullptr;
        return LAYERLOAD::CreateLoader(script, record.type, record.params);
    };
    for (int i = 0; i < GameState::kSlots; ++i) {
        const GameState::LayerSlot& slot = state.slots[i];
        Load front;
        front.kind = KIND_FRONT;
        front.slot = i;
        front.loader = loaderFor(slot.front);
        if (slot.front.type >= 0) MarkCG(script, slot.front.type, slot.front.params);
        loads_.push_back(std::move(front));

        Load back;
        back.slot = i;
        if (slot.backUsed && slot.backOwn) {
            back.kind = KIND_BACK_OWN;
            back.loader = loaderFor(slot.back);
        } else {
            back.kind = slot.backUsed ? KIND_BACK_COPY : KIND_BACK_EMPTY;
        }
        loads_.push_back(std::move(back));
    }
}

// Returns false at the first loader still busy and is called again next frame. Finished entries
// have dropped their loader and are passed over, so no layer is created twice.
bool ADV::SceneLoader::RunLoads() {
    LayerGroup* front = scene_->GetFrontLayer();
    for (Load& load : loads_) {
        if (!load.loader) continue;
        if (load.loader->IsLoading()) return false;
        // A front loader is handed the layer now in its slot, so the old front page must stay in
        // place until all loads are through.
        load.layer = load.loader->CreateLayer(load.kind == KIND_FRONT ? front->GetLayer(load.slot) : nullptr);
        if (auto* bustup = dynamic_cast<BustupLayer*>(load.layer.get())) bustup->SetListener(scene_);
        load.loader.reset();
    }
    return true;
}

void ADV::SceneLoader::PlaceLayers() {
    const GameState& state = context_->GetState();
    ScreenLayer* screen = scene_->GetScreenLayer();
    LayerGroup* front = scene_->GetFrontLayer();
    LayerGroup* back = scene_->GetBackLayer();
    ResetProperties(screen, state.screenProperties);
    RestorePageLayer(front, state.frontProperties);
    RestorePageLayer(back, state.backProperties);
    // Front loads come first in each slot's pair, so a copy of the front finds its new layer.
    for (Load& load : loads_) {
        switch (load.kind) {
            case KIND_FRONT:
                front->SetLayer(load.slot, std::move(load.layer));
                break;
            case KIND_BACK_OWN:
                back->SetLayer(load.slot, std::move(load.layer));
                break;
            case KIND_BACK_COPY: {
                Layer* source = front->GetLayer(load.slot);
                back->SetLayer(load.slot, source ? source->Clone() : nullptr);
                break;
            }
            case KIND_BACK_EMPTY:
                back->SetLayer(load.slot, nullptr);
                break;
        }
    }
    // A second pass, once both pages are filled: a cloned back layer gets its own record's values
    // here in place of those it was cloned with.
    for (int i = 0; i < GameState::kSlots; ++i) {
        const GameState::LayerSlot& slot = state.slots[i];
        // A back page's layer, its own or a copy of the front, is described by the back record:
        // the copy's record began as the front's, and commands on the back page changed it since.
        for (auto [page, record] : {std::pair{front, &slot.front}, std::pair{back, &slot.back}}) {
            Layer* layer = page->GetLayer(i);
            if (!layer) continue;
            RestorePageLayer(layer, record->properties);
            layer->SetSubZ(record->layerId);
            // What was played is over: a one-shot animation is not played again.
            if (auto* animation = dynamic_cast<AnimationLayer*>(layer)) animation->SetDone();
        }
    }
    screen->ClearWiper();
    ResetProperties(scene_->GetMessageLayer(), state.windowProperties);
    ResetProperties(scene_->GetSelectLayer(), state.windowProperties);
    loads_.clear();
}

void ADV::SceneLoader::RestoreSound() {
    const GameState& state = context_->GetState();
    if (g_bgmPlayer) {
        if (state.bgm.id < 0) {
            g_bgmPlayer->Stop(0);
        } else {
            g_bgmPlayer->Play(state.bgm.id, 0, state.bgm.volume, 0);
        }
    }
    SEPlayer& se = scene_->GetSEPlayer();
    se.Clean();
    // Silent channels are visited as well, so a loop left from before the load ends.
    for (int j = 0; j < GameState::kSEChannels; ++j) {
        const GameState::SEChannel& channel = state.se[j];
        if (channel.id < 0) {
            se.Stop(j, 0);
        } else {
            // At its own volume kind: the loop sounds as loud as it did before the save.
            se.Play(j, channel.id, 0, 0, channel.volume, channel.pan, channel.kind);
        }
    }
}

// False means the mask is still loading and the call must be repeated; nothing has been changed by
// then. A jump never waits.
bool ADV::SceneLoader::StartDissolve() {
    Dissolver& dissolver = scene_->GetDissolver();
    if (mode_ != MODE_START) {
        dissolver.Start(kJumpDissolveFrames);
        return true;
    }
    u32 size = 0;
    const u8* bytes = mask_.IsOpen() ? mask_.GetBuffer(size) : nullptr;
    // A mask that cannot be had is no reason to stop: the dissolve runs evenly.
    if (!bytes && mask_.IsOpen() && mask_.GetStatus() != CachedFile::STATUS_FAILED) return false;
    scene_->GetMessageLayer()->Reset();
    if (bytes) {
        dissolver.Start(kStartDissolveFrames, std::make_unique<MaskTexture>(bytes, size), kStartDissolveVague,
                        0);
    } else {
        host::Log("ADV : %s is missing; the dissolve runs without a mask", kMaskPath);
        dissolver.Start(kStartDissolveFrames);
    }
    // Closed only after the texture has been made, as the bytes come from this entry.
    mask_.Close();
    return true;
}

// The cases fall through, so one call can go from 1 to 5 when nothing has to be waited for. Each
// state is stored before the next step may return early, so a wait for the mask does not place the
// layers again.
void ADV::SceneLoader::Update(float /*frames*/) {
    switch (state_.load(std::memory_order_acquire)) {
        case 0:
            return;
        case 1:
            // The worker may still be releasing its ticket after storing 1.
            if (worker_.joinable()) worker_.join();
            ReportMisfit();
            if (context_->GetState().position != static_cast<int>(startPosition_) ||
                context_->IsEventSkip()) {
                StoryTrace::Frame();
                StoryTrace::Note("replayed to position " + std::to_string(context_->GetState().position));
            }
            scene_->ClearWait();
            scene_->GetVoicePlayer().Stop();
            scene_->GetMessageLayer()->DisableVoice();
            PlanLoads();
            // Opened ahead of its use, so that it can load alongside the layers.
            if (mode_ == MODE_START) mask_.Open(kMaskPath);
            state_.store(2, std::memory_order_relaxed);
            [[fallthrough]];
        case 2:
            if (!RunLoads()) return;
            state_.store(3, std::memory_order_relaxed);
            [[fallthrough]];
        case 3:
            PlaceLayers();
            RestoreSound();
            scene_->GetEventSkipHint().Reset(0);
            scene_->GetTipsSlide().Reset(0);
            scene_->GetTipsAlpha().Reset(0);
            scene_->GetSelectLayer()->Reset();
            state_.store(4, std::memory_order_relaxed);
            [[fallthrough]];
        case 4:
            if (!StartDissolve()) return;
            scene_->SetLayersLive(true);
            state_.store(5, std::memory_order_relaxed);
            return;
        case 5:
            if (scene_->GetDissolver().IsBusy()) return;
            // The scene has had no context of its own since the constructor took it. The state
            // turns -1 only after the handover, because the task may be removed from then on.
            scene_->SetContext(std::move(context_));
            oldContext_.reset();
            scene_->ShowButtons(true);
            state_.store(-1, std::memory_order_relaxed);
            return;
        default:
            return;
    }
}

}  // namespace rinto
