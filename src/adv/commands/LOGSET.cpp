/*
 * Ignores its arguments and leaves the game state alone.
 */
#include "adv/commands/LOGSET.h"

namespace rinto {

ADV::LOGSET::LOGSET(ADV* scene, Context* context, const Scripter::ArgsLOGSET& /*args*/)
    : Command(scene, context) {}

}  // namespace rinto
