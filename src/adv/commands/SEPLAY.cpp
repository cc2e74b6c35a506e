/*
 * The constructor decodes the effect into the game state, so a replay, which passes Run by, still
 * has the record.
 */
#include "adv/commands/SEPLAY.h"

#include "adv/Context.h"

namespace rinto {

ADV::SEPLAY::SEPLAY(ADV* scene, Context* context, const Scripter::ArgsSEPLAY& args)
    : SoundCommand(scene, context), args_(args) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

int ADV::SEPLAY::Run() {
    if (IsRefused(args_.channel, "SEPLAY on a channel outside 0 ... 31 refused")) return 1;
    SEPlayer& player = scene_->GetSEPlayer();
    // A one-shot effect left sounding from before the skip would be stale.
    if (args_.once && IsSkipping()) {
        player.Stop(args_.channel, 0);
        return 1;
    }
    // A loop gets here even while skipping, with its fade cut to 0, so the player keeps up with
    // the record.
    player.Play(args_.channel, args_.id, Fade(args_.fade), args_.once, Level(args_.volume), Level(args_.pan),
                args_.param);
    return 1;
}

}  // namespace rinto
