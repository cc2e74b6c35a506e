/*
 * Passes scene and context to the base and ignores the arguments.
 */
#include "adv/commands/DEBUGOUT.h"

namespace rinto {

ADV::DEBUGOUT::DEBUGOUT(ADV* scene, Context* context, const Scripter::ArgsDEBUGOUT& /*args*/)
    : Command(scene, context) {}

}  // namespace rinto
