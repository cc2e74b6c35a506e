/*
 * Builds commands with a null scene, and instantiates OnCommand here for the argument types in
 * RINTO_STORY_COMMANDS, since its body is visible nowhere else.
 */
#include "adv/CommandBuilder.h"

#include "adv/CommandTable.h"

namespace rinto {

template <class Args>
void ADV::CommandBuilder::OnCommand(Scripter* scripter, const Args& args) {
    BuildCommand(nullptr, scripter, args);
}

#define RINTO_INSTANTIATE_BUILD(NAME, opcode, fields) \
    template void ADV::CommandBuilder::OnCommand(Scripter*, const Scripter::Args##NAME&);
RINTO_STORY_COMMANDS(RINTO_INSTANTIATE_BUILD, RINTO_STORY_NO_FIELDS)
#undef RINTO_INSTANTIATE_BUILD

}  // namespace rinto
