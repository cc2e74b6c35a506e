/*
 * Loads layers in two steps across repeated Run calls: the first call creates one loader per
 * channel, and later calls poll them until Place can build and insert the layers. Targets and keep
 * mask are fixed in the constructor.
 */
#include "adv/commands/LAYERLOAD.h"

#include "adv/Context.h"
#include "host/Log.h"
#include "layers/BustupLayer.h"
#include "layers/LayerGroup.h"
#include "layers/MarkCG.h"

namespace rinto {

ADV::LAYERLOAD::LAYERLOAD(ADV* scene, Context* context, const Scripter::ArgsLAYERLOAD& args)
    : Command(scene, context), args_(args) {
    StoryDecoder::Decode(context->GetState(), *context, args, targets_, keepMask_);
}

// Returns null when no loader exists, which callers must accept; params needs at least one
// element, as the log reads it.
std::unique_ptr<LayerLoader> ADV::LAYERLOAD::CreateLoader(const Script* script, int type, const int* params) {
    std::unique_ptr<LayerLoader> loader = CreateLayerLoader(script, type, params);
    if (!loader)
        host::Log("ADV : no layer of type %d with parameter %d; the slot is left empty", type, params[0]);
    return loader;
}

int ADV::LAYERLOAD::Run() {
    if (!started_) {
        started_ = true;
        for (int k = 0; k < targets_.count; ++k) {
            loaders_[k] = CreateLoader(context_->GetScript(), args_.type, args_.params);
        }
        if (!(args_.flags & FLAG_LIVE)) scene_->SetLayersLive(false);
    }
    for (int k = 0; k < targets_.count; ++k) {
        // A channel without a loader counts as finished, so it cannot block the others.
        if (loaders_[k] && loaders_[k]->IsLoading()) return 0;
    }
    Place();
    scene_->SetLayersLive(true);
    return 1;
}

void ADV::LAYERLOAD::Place() {
    bool front = false;
    for (int k = 0; k < targets_.count; ++k) {
        const LayerTargets::Channel& channel = targets_.channels[k];
        LayerGroup* page = scene_->GetTargetLayer(channel.page);
        // Bit k belongs to channel k: mask 5 keeps channels 0 and 2.
        const bool keep = (keepMask_ >> k) & 1;
        std::unique_ptr<Layer> layer;
        // The old layer is handed over while it is still in its slot, so this must come before
        // SetLayer replaces it.
        if (loaders_[k]) layer = loaders_[k]->CreateLayer(keep ? page->GetLayer(channel.slot) : nullptr);
        loaders_[k].reset();
        if (layer) {
            if (!keep) layer->SetSubZ(channel.id);
            if (auto* bustup = dynamic_cast<BustupLayer*>(layer.get())) bustup->SetListener(scene_);
        }
        // No layer empties the slot, as a rebuild from the same record does.
        page->SetLayer(channel.slot, std::move(layer));
        front = front || channel.page == LayerTargets::PAGE_FRONT;
    }
    // Marked once per command, and only if a channel was on the front page.
    if (front) MarkCG(context_->GetScript(), args_.type, args_.params);
}

}  // namespace rinto
