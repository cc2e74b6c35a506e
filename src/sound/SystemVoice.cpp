/*
 * Picks the voice file for a menu situation and a character from a fixed table and hands it to
 * g_sysVoice. PlaySysVoice supplies the configured character and leaves the rest to
 * PlaySysVoiceWithChar, which settles the random choice, then plays either the voice or the
 * substitute sound. Without g_sysVoice the voice calls do nothing, but the substitute sound is
 * still played.
 */
#include "sound/SystemVoice.h"

#include <random>
#include <string>

#include "base/RunSeed.h"
#include "save/SaveData.h"
#include "sound/SystemSound.h"
#include "sound/VoicePlayer.h"

namespace rinto {
namespace {

struct Row {
    // Columns by character; they run A, B, C, D, F, E, H, G.
    const char* names[kSysVoiceCharacters];
    bool decideSound;  // SYSSE_DECIDE when no voice is wanted
};

// clang-format off
const Row kRows[kSysVoiceSituations] = {
    /*  0 */ {{"SYS_A0000", "SYS_B0000", "SYS_C0000", "SYS_D0000", "SYS_F0000", "SYS_E0000", "SYS_H0000", "SYS_G0000"}, false},
    /*  1 */ {{"SYS_A0001", "SYS_B0001", "SYS_C0001", "SYS_D0001", "SYS_F0001", "SYS_E0001", "SYS_H0001", "SYS_G0001"}, true},
    /*  2 */ {{"SYS_A0002", "SYS_B0002", "SYS_C0002", "SYS_D0002", "SYS_F0002", "SYS_E0002", "SYS_H0002", "SYS_G0002"}, true},
    /*  3 */ {{"SYS_A0006", "SYS_B0006", "SYS_C0006", "SYS_D0006", "SYS_F0006", "SYS_E0006", "SYS_H0006", "SYS_G0007"}, true},
    /*  4 */ {{"SYS_A0007", "SYS_B0007", "SYS_C0007", "SYS_D0007", "SYS_F0007", "SYS_E0007", "SYS_H0007", "SYS_G0008"}, true},
    /*  5 */ {{"SYS_A0008", "SYS_B0008", "SYS_C0008", "SYS_D0008", "SYS_F0008", "SYS_E0008", "SYS_H0008", "SYS_G0009"}, false},
    /*  6 */ {{"SYS_A0009", "SYS_B0009", "SYS_C0009", "SYS_D0009", "SYS_F0009", "SYS_E0009", "SYS_H0009", "SYS_G0010"}, true},
    /*  7 */ {{"SYS_A0010", "SYS_B0010", "SYS_C0010", "SYS_D0010", "SYS_F0010", "SYS_E0010", "SYS_H0010", "SYS_G0011"}, true},
    /*  8 */ {{"SYS_A0011", "SYS_B0011", "SYS_C0011", "SYS_D0011", "SYS_F0011", "SYS_E0011", "SYS_H0011", "SYS_G0012"}, true},
    /*  9 */ {{"SYS_A0014", "SYS_B0014", "SYS_C0014", "SYS_D0014", "SYS_F0014", "SYS_E0014", "SYS_H0014", "SYS_G0015"}, true},
    /* 10 */ {{"SYS_A0015", "SYS_B0015", "SYS_C0015", "SYS_D0015", "SYS_F0015", "SYS_E0015", "SYS_H0015", "SYS_G0016"}, false},
    /* 11 */ {{"SYS_A0016", "SYS_B0016", "SYS_C0016", "SYS_D0016", "SYS_F0016", "SYS_E0016", "SYS_H0016", "SYS_G0017"}, true},
    /* 12 */ {{"SYS_A0017", "SYS_B0017", "SYS_C0017", "SYS_D0017", "SYS_F0017", "SYS_E0017", "SYS_H0017", "SYS_G0018"}, true},
    /* 13 */ {{"SYS_A0018", "SYS_B0018", "SYS_C0018", "SYS_D0018", "SYS_F0018", "SYS_E0018", "SYS_H0018", "SYS_G0019"}, false},
    /* 14 */ {{"SYS_A0019", "SYS_B0019", "SYS_C0019", "SYS_D0019", "SYS_F0019", "SYS_E0019", "SYS_H0019B", "SYS_G0020"}, true},
    /* 15 */ {{"SYS_A0020", "SYS_B0020", "SYS_C0020", "SYS_D0020", "SYS_F0020", "SYS_E0020", "SYS_H0020", "SYS_G0021"}, false},
    /* 16 */ {{"SYS_A0028", "SYS_B0028", "SYS_C0028", "SYS_D0028", "SYS_F0028", "SYS_E0028", "SYS_H0028", "SYS_G0030"}, true},
    /* 17 */ {{"SYS_A0030", "SYS_B0030", "SYS_C0030", "SYS_D0030", "SYS_F0030", "SYS_E0030", "SYS_H0030", "SYS_G0032"}, true},
    /* 18 */ {{"SYS_A0029", "SYS_B0029", "SYS_C0029", "SYS_D0029", "SYS_F0029", "SYS_E0029", "SYS_H0029", "SYS_G0031"}, true},
};
// clang-format on

// Main thread only, as the players; seeded from the run seed at the first random choice.
unsigned RandomCharacter() {
    // The engine is built on the first call, so the run seed must be ready by then; later calls
    // continue the same sequence.
    static std::minstd_rand engine(RunSeed::Draw());
    return static_cast<unsigned>(engine() % kSysVoiceCharacters);
}

}  // namespace

// The name has to be looked up, not built from the two numbers: situation 3 gives SYS_A0006 for
// character 0 but SYS_G0007 for character 7, and situation 14 gives SYS_H0019B for character 6.
const char* GetSysVoiceName(int situation, int character) {
    if (situation < 0 || situation >= kSysVoiceSituations || character < 0 ||
        character >= kSysVoiceCharacters) {
        return nullptr;
    }
    return kRows[situation].names[character];
}

const char* GetSysVoiceSound(int situation) {
    if (situation < 0 || situation >= kSysVoiceSituations) return nullptr;
    return kRows[situation].decideSound ? SYSSE_DECIDE : nullptr;
}

void PlaySysVoice(int situation, float volume) {
    // Before save data exists, the character comes from a default-constructed ConfigData.
    const int character = g_saveData ? g_saveData->config.sysVoiceChar : ConfigData().sysVoiceChar;
    PlaySysVoiceWithChar(situation, character, volume);
}

void PlaySysVoiceWithChar(int situation, int character, float volume) {
    // Checked first, so an unknown situation leaves a voice that is already playing alone.
    if (situation < 0 || situation >= kSysVoiceSituations) return;
    // This must come before the range check: kSysVoiceRandom is 8, just past the last column, and
    // would otherwise count as no voice wanted.
    if (character == kSysVoiceRandom) character = static_cast<int>(RandomCharacter());
    if (character < 0 || character >= kSysVoiceCharacters) {
        // The caller's volume applies to voices only and is not used here.
        if (const char* sound = GetSysVoiceSound(situation)) PlaySysSound(sound, 1.0f);
        StopSysVoice();
        return;
    }
    // Play stops the previous voice itself, so no StopSysVoice is needed. Flags of 0 mean no lip
    // sync and no check of the per-character voice switches.
    if (g_sysVoice) g_sysVoice->Play(std::string("sys/") + kRows[situation].names[character], volume, 0);
}

void StopSysVoice() {
    if (g_sysVoice) g_sysVoice->Stop();
}

bool IsSysVoicePlaying() {
    // Bit 2 is set in status 2 and in status 3, so a voice still starting counts as playing. One
    // that is only fading out after a stop gives 0 and does not.
    return g_sysVoice && (g_sysVoice->GetStatus() & 2) != 0;
}

}  // namespace rinto
