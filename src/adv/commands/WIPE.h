// Brings the back page to the front: the decode commits the back page's records to the front
// page at once; the play half hands the screen layer a transition over `frames` (a plain
// cross-fade, or for kind 1 the scenario's mask params[0] with vague params[1] / 256 and mask
// flags params[2]) and finishes when it has ended, or as soon as it has started with flags bit 0
// (WIPEWAIT then waits for it). With no frames, or while skipping, the pages change at once.
//
// The mask is read through the file cache and waited for; a mask the scenario does not name, or
// a file that cannot be had or read, makes a plain cross-fade (logged) rather than a wait without
// end.
#pragma once

#include <memory>

#include "adv/Command.h"
#include "adv/StoryDecoder.h"
#include "storage/CachedFile.h"

namespace rinto {

class Wiper;

class ADV::WIPE : public ADV::Command {
public:
    enum : int { KIND_MASK = 1 };
    enum : int { FLAG_NO_WAIT = 1 };
    // A vague parameter of 0 stands for this many 256ths.
    static constexpr int kDefaultVague = 100;

    WIPE(ADV* scene, Context* context, const Scripter::ArgsWIPE& args);
    int Run() override;

private:
    void OpenMask();
    // False while the mask is still on its way.
    bool MakeWiper(std::unique_ptr<Wiper>& wiper);
    void Swap(std::unique_ptr<Wiper>&& wiper);
    int Finished();

    Scripter::ArgsWIPE args_;
    StoryDecoder::Commit commit_;
    CachedFile::EntryRef mask_;
    int phase_ = 0;
};

}  // namespace rinto
