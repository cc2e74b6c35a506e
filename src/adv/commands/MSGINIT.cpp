/*
 * The constructor stores the style in the game state, where MSGSET reads it.
 */
#include "adv/commands/MSGINIT.h"

#include "adv/Context.h"

namespace rinto {

ADV::MSGINIT::MSGINIT(ADV* scene, Context* context, const Scripter::ArgsMSGINIT& args)
    : Command(scene, context) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

}  // namespace rinto
