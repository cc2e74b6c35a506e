// What the sound commands share: the scenario's thousandths as player levels, fades that vanish
// while the scene skips, the effect channels a record may address, and the synchronisation
// commands' clock. The decode halves are in StoryDecoder; Resume and Skip pass at once, so
// replays and look-ahead play no sound (the scene loader restores music and loops afterwards).
#pragma once

#include <cstdint>

#include "adv/Command.h"

namespace rinto {

class ADV::SoundCommand : public ADV::Command {
public:
    SoundCommand(ADV* scene, Context* context) : Command(scene, context) {}

    // Volumes and pans come in thousandths.
    static float Level(int thousandths) { return static_cast<float>(thousandths) * 0.001f; }
    // The channels the game state records: 0 ... 31. Automatic one-shot channels are negative.
    static bool IsRecordedChannel(int channel);
    // A player position reached the scenario's frame: milliseconds × 3 / 50 in 64 bits (no
    // wrap however long a piece has played), compared as signed.
    static bool HasReachedFrame(uint64_t milliseconds, int frame);

protected:
    bool IsSkipping() const;
    // Fades are cut to nothing while skipping.
    int Fade(int frames) const { return IsSkipping() ? 0 : frames; }
    // True for a channel outside the recorded ones, which the record must not touch; `text` is
    // logged once per context.
    bool IsRefused(int channel, const char* text);
};

}  // namespace rinto
