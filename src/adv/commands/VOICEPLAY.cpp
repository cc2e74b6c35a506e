/*
 * Run hands the voice player a UTF-8 name and finishes at once; waiting is left to VOICEWAIT and
 * VOICESYNC.
 */
#include "adv/commands/VOICEPLAY.h"

#include <string>

#include "base/SJIS.h"
#include "base/UTF.h"

namespace rinto {

ADV::VOICEPLAY::VOICEPLAY(ADV* scene, Context* context, const Scripter::ArgsVOICEPLAY& args)
    : SoundCommand(scene, context), args_(args) {}

int ADV::VOICEPLAY::Run() {
    if (IsSkipping()) return 1;
    // The scenario's name is Shift_JIS and may be null.
    const std::string names = UTF::ToUTF8(SJIS::ToUTF16(args_.name ? args_.name : ""));
    scene_->GetVoicePlayer().Play(names, Level(args_.volume), static_cast<unsigned>(args_.flags));
    return 1;
}

}  // namespace rinto
