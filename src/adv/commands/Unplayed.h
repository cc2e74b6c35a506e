// A command whose play half is not built: it is decoded through StoryDecoder like every
// command, traced, and passed at once in every mode; the first one of each kind is logged.
#pragma once

#include "adv/Command.h"
#include "adv/Context.h"
#include "adv/StoryDecoder.h"
#include "host/Log.h"
#include "script/StoryCommand.h"

namespace rinto {

template <class Args>
class ADV::Unplayed : public ADV::Command {
public:
    Unplayed(ADV* scene, Context* context, const Args& args) : Command(scene, context) {
        StoryDecoder::Decode(context->GetState(), *context, args);
    }

    // GL thread, as every Run.
    int Run() override {
        static bool logged = false;
        if (!logged) {
            logged = true;
            host::Log("ADV : %s is not played yet; passed", StoryCommand::Of<Args>::kName);
        }
        return 1;
    }
};

}  // namespace rinto
