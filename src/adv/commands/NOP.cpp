/*
 * Takes EXIT's arguments but reads none of them.
 */
#include "adv/commands/NOP.h"

namespace rinto {

ADV::NOP::NOP(ADV* scene, Context* context, const Scripter::ArgsEXIT& /*args*/) : Command(scene, context) {}

}  // namespace rinto
