// Which command class each record of the scenario builds: the scene's commands by name, the
// ones whose play half is not built yet ADV::Unplayed. The scene and CommandBuilder build
// through here, so a replay outside a scene makes exactly the commands live play makes.
#pragma once

#include "adv/Context.h"
#include "adv/commands/ANIMEWAIT.h"
#include "adv/commands/AUTOSAVE.h"
#include "adv/commands/BGMPLAY.h"
#include "adv/commands/BGMSTOP.h"
#include "adv/commands/BGMSYNC.h"
#include "adv/commands/BGMVOL.h"
#include "adv/commands/BGMWAIT.h"
#include "adv/commands/DEBUGOUT.h"
#include "adv/commands/EVBEGIN.h"
#include "adv/commands/EVEND.h"
#include "adv/commands/EXIT.h"
#include "adv/commands/LAYERBACK.h"
#include "adv/commands/LAYERCTRL.h"
#include "adv/commands/LAYERINIT.h"
#include "adv/commands/LAYERLOAD.h"
#include "adv/commands/LAYERSELECT.h"
#include "adv/commands/LAYERSWAP.h"
#include "adv/commands/LAYERUNLOAD.h"
#include "adv/commands/LAYERWAIT.h"
#include "adv/commands/LOGSET.h"
#include "adv/commands/MOVIEWAIT.h"
#include "adv/commands/MSGCLOSE.h"
#include "adv/commands/MSGINIT.h"
#include "adv/commands/MSGSET.h"
#include "adv/commands/MSGSIGNAL.h"
#include "adv/commands/MSGWAIT.h"
#include "adv/commands/NOP.h"
#include "adv/commands/SAVEINFO.h"
#include "adv/commands/SELECT.h"
#include "adv/commands/SEONCE.h"
#include "adv/commands/SEPAN.h"
#include "adv/commands/SEPLAY.h"
#include "adv/commands/SESTOP.h"
#include "adv/commands/SESTOPALL.h"
#include "adv/commands/SEVOL.h"
#include "adv/commands/SEWAIT.h"
#include "adv/commands/SGET.h"
#include "adv/commands/SSET.h"
#include "adv/commands/TIPS.h"
#include "adv/commands/Unplayed.h"
#include "adv/commands/VOICEPLAY.h"
#include "adv/commands/VOICESTOP.h"
#include "adv/commands/VOICESYNC.h"
#include "adv/commands/VOICEWAIT.h"
#include "adv/commands/WAIT.h"
#include "adv/commands/WIPE.h"
#include "adv/commands/WIPEWAIT.h"

namespace rinto {

template <class Args>
struct CommandOf {
    using Type = ADV::Unplayed<Args>;
};

#define RINTO_ADV_COMMAND_OF(NAME)           \
    template <>                              \
    struct CommandOf<Scripter::Args##NAME> { \
        using Type = ADV::NAME;              \
    };
RINTO_ADV_COMMAND_OF(SGET)
RINTO_ADV_COMMAND_OF(SSET)
RINTO_ADV_COMMAND_OF(WAIT)
RINTO_ADV_COMMAND_OF(MSGINIT)
RINTO_ADV_COMMAND_OF(MSGSET)
RINTO_ADV_COMMAND_OF(MSGWAIT)
RINTO_ADV_COMMAND_OF(MSGSIGNAL)
RINTO_ADV_COMMAND_OF(MSGCLOSE)
RINTO_ADV_COMMAND_OF(LOGSET)
RINTO_ADV_COMMAND_OF(SELECT)
RINTO_ADV_COMMAND_OF(BGMPLAY)
RINTO_ADV_COMMAND_OF(BGMSTOP)
RINTO_ADV_COMMAND_OF(BGMVOL)
RINTO_ADV_COMMAND_OF(BGMWAIT)
RINTO_ADV_COMMAND_OF(BGMSYNC)
RINTO_ADV_COMMAND_OF(SEPLAY)
RINTO_ADV_COMMAND_OF(SESTOP)
RINTO_ADV_COMMAND_OF(SESTOPALL)
RINTO_ADV_COMMAND_OF(SEVOL)
RINTO_ADV_COMMAND_OF(SEPAN)
RINTO_ADV_COMMAND_OF(SEWAIT)
RINTO_ADV_COMMAND_OF(SEONCE)
RINTO_ADV_COMMAND_OF(VOICEPLAY)
RINTO_ADV_COMMAND_OF(VOICESTOP)
RINTO_ADV_COMMAND_OF(VOICEWAIT)
RINTO_ADV_COMMAND_OF(VOICESYNC)
RINTO_ADV_COMMAND_OF(SAVEINFO)
RINTO_ADV_COMMAND_OF(AUTOSAVE)
RINTO_ADV_COMMAND_OF(EVBEGIN)
RINTO_ADV_COMMAND_OF(EVEND)
RINTO_ADV_COMMAND_OF(TIPS)
RINTO_ADV_COMMAND_OF(DEBUGOUT)
// Layers, wipes, movies and animations.
RINTO_ADV_COMMAND_OF(LAYERINIT)
RINTO_ADV_COMMAND_OF(LAYERLOAD)
RINTO_ADV_COMMAND_OF(LAYERUNLOAD)
RINTO_ADV_COMMAND_OF(LAYERCTRL)
RINTO_ADV_COMMAND_OF(LAYERWAIT)
RINTO_ADV_COMMAND_OF(LAYERBACK)
RINTO_ADV_COMMAND_OF(LAYERSWAP)
RINTO_ADV_COMMAND_OF(LAYERSELECT)
RINTO_ADV_COMMAND_OF(WIPE)
RINTO_ADV_COMMAND_OF(WIPEWAIT)
RINTO_ADV_COMMAND_OF(MOVIEWAIT)
RINTO_ADV_COMMAND_OF(ANIMEWAIT)
#undef RINTO_ADV_COMMAND_OF

// Builds the command of `args` in the context `scripter` (every scripter that calls the
// scene's listener operations is a Context). `scene` is null outside a scene.
template <class Args>
ADV::Command* BuildCommand(ADV* scene, Scripter* scripter, const Args& args) {
    return static_cast<ADV::Context*>(scripter)->Build<typename CommandOf<Args>::Type>(scene, args);
}

inline ADV::Command* BuildCommand(ADV* scene, Scripter* scripter, const Scripter::ArgsEXIT& args) {
    auto* context = static_cast<ADV::Context*>(scripter);
    if (args.flag) return context->Build<ADV::NOP>(scene, args);
    return context->Build<ADV::EXIT>(scene, args);
}

}  // namespace rinto
