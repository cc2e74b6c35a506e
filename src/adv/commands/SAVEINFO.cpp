/*
 * The constructor hands the text to the game state; Run has nothing to do.
 */
#include "adv/commands/SAVEINFO.h"

#include "adv/Context.h"

namespace rinto {

ADV::SAVEINFO::SAVEINFO(ADV* scene, Context* context, const Scripter::ArgsSAVEINFO& args)
    : Command(scene, context) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

}  // namespace rinto
