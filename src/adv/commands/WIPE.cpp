/*
 * The constructor commits the back page in the record and notes in commit_ what changed; Run then
 * makes the layers follow in phases. Phase 0 waits for an earlier wipe and requests the mask,
 * phase 1 waits for the mask and swaps, and phase 2 waits for the wipe to end. Each phase falls
 * through to the next, so with nothing to wait for one call does it all.
 */
#include "adv/commands/WIPE.h"

#include <string>

#include "adv/Context.h"
#include "adv/GameState.h"
#include "base/SJIS.h"
#include "base/UTF.h"
#include "graphics/MaskTexture.h"
#include "graphics/MaskWiper.h"
#include "host/Log.h"
#include "layers/LayerGroup.h"
#include "layers/MarkCG.h"
#include "layers/ScreenLayer.h"
#include "script/Script.h"

namespace rinto {

ADV::WIPE::WIPE(ADV* scene, Context* context, const Scripter::ArgsWIPE& args)
    : Command(scene, context), args_(args) {
    StoryDecoder::Decode(context->GetState(), *context, args, commit_);
}

void ADV::WIPE::OpenMask() {
    const Script* script = context_->GetScript();
    const MaskInfo* info = script ? script->GetMaskInfo(args_.params[0]) : nullptr;
    if (!info) {
        host::Log("ADV : WIPE with mask %d, which the scenario does not have; a plain wipe", args_.params[0]);
        return;
    }
    const std::string path = Script::CreateMaskPath(UTF::ToUTF8(SJIS::ToUTF16(info->name ? info->name : "")));
    if (!mask_.Open(path.c_str())) host::Log("ADV : WIPE mask %s is missing; a plain wipe", path.c_str());
}

bool ADV::WIPE::MakeWiper(std::unique_ptr<Wiper>& wiper) {
    const auto frames = static_cast<unsigned>(args_.frames);
    if (mask_.IsOpen()) {
        u32 size = 0;
        const u8* bytes = mask_.GetBuffer(size);
        // No bytes and no failure means the read is still under way: Run stays in phase 1 and asks
        // again.
        if (!bytes && mask_.GetStatus() != CachedFile::STATUS_FAILED) return false;
        std::unique_ptr<MaskTexture> mask;
        if (bytes) mask = std::make_unique<MaskTexture>(bytes, size);
        mask_.Close();
        if (mask && mask->IsValid()) {
            // A parameter of 64 gives 0.25; 0 becomes 100 and gives about 0.39.
            const int vague = args_.params[1] != 0 ? args_.params[1] : kDefaultVague;
            wiper = std::make_unique<MaskWiper>(frames, std::move(mask), static_cast<float>(vague) / 256.0f,
                                                static_cast<unsigned>(args_.params[2]));
            return true;
        }
        host::Log("ADV : WIPE mask %d could not be read; a plain wipe", args_.params[0]);
    }
    wiper = std::make_unique<Wiper>(frames);
    return true;
}

void ADV::WIPE::Swap(std::unique_ptr<Wiper>&& wiper) {
    const GameState& state = context_->GetState();
    LayerGroup* front = scene_->GetFrontLayer();
    LayerGroup* back = scene_->GetBackLayer();
    for (int i = 0; i < GameState::kSlots; ++i) {
        if ((commit_.changedSlots >> i) & 1) {
            // The decode has already committed, so the front record describes what the back layer
            // holds.
            MarkCG(context_->GetScript(), state.slots[i].front.type, state.slots[i].front.params);
            continue;
        }
        // The back page becomes the front: what the story did not change there comes along.
        const Layer* shown = front->GetLayer(i);
        back->SetLayer(i, shown ? shown->Clone() : nullptr);
    }
    back->CopyClearedLayers(front);
    if (!commit_.properties) back->CopyProperties(front);
    scene_->GetScreenLayer()->SetWiper(std::move(wiper));
}

int ADV::WIPE::Finished() {
    return (args_.flags & FLAG_NO_WAIT) || !scene_->GetScreenLayer()->GetWiper() ? 1 : 0;
}

int ADV::WIPE::Run() {
    const bool transition = args_.frames > 0;
    if (phase_ == 0) {
        if (scene_->GetScreenLayer()->GetWiper()) return 0;
        if (transition && args_.kind == KIND_MASK) OpenMask();
        // Switched back on after Swap, so it stays off for as long as phase 1 waits for the mask.
        scene_->SetLayersLive(false);
        phase_ = 1;
    }
    if (phase_ == 1) {
        std::unique_ptr<Wiper> wiper;
        // While skipping the mask is not waited for, and Swap gets a null wiper, which changes the
        // pages at once.
        if (transition && !scene_->IsSkipEnabled(context_) && !MakeWiper(wiper)) return 0;
        Swap(std::move(wiper));
        scene_->SetLayersLive(true);
        phase_ = 2;
    }
    return Finished();
}

}  // namespace rinto
