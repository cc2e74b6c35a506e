/*
 * Polls the addressed layers on each Run and holds the story while one movie matches the kind.
 */
#include "adv/commands/MOVIEWAIT.h"

#include "adv/Context.h"
#include "layers/MovieLayer.h"

namespace rinto {

ADV::MOVIEWAIT::MOVIEWAIT(ADV* scene, Context* context, const Scripter::ArgsMOVIEWAIT& args)
    : Command(scene, context), kind_(args.kind) {
    StoryDecoder::Decode(context->GetState(), *context, args, targets_);
}

int ADV::MOVIEWAIT::Run() {
    bool waiting = false;
    scene_->EnumTargetLayers(targets_, [&](Layer* layer, int) {
        const auto* movie = dynamic_cast<const MovieLayer*>(layer);
        if (!movie) return;
        // The flag is only ever set, so one busy movie is enough, whatever the layers after it
        // report.
        if (kind_ == KIND_PREPARE && movie->IsPrepare()) waiting = true;
        if (kind_ == KIND_PLAYING && movie->IsPlaying()) waiting = true;
    });
    return waiting ? 0 : 1;
}

}  // namespace rinto
