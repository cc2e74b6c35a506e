// The system voices: a character's line for each menu situation, played by g_sysVoice from the
// "sys/" voice folder, or a system sound instead when no voice is wanted. Main thread.
#pragma once

namespace rinto {

constexpr int kSysVoiceSituations = 19;
constexpr int kSysVoiceCharacters = 8;
// Character values beyond the columns: one chosen at random each time, and none.
constexpr int kSysVoiceRandom = 8;
constexpr int kSysVoiceNone = 9;

// The file name of a situation's line for character 0–7; null outside the table.
const char* GetSysVoiceName(int situation, int character);
// The system sound played instead when no voice is wanted, or null.
const char* GetSysVoiceSound(int situation);

// With the configured character.
void PlaySysVoice(int situation, float volume);
// Character 0–7 plays its line, 8 a random character's; 9 or more (or a negative one) stops the
// system voice and plays the situation's sound, if it has one, at full volume.
void PlaySysVoiceWithChar(int situation, int character, float volume);
void StopSysVoice();
bool IsSysVoicePlaying();

}  // namespace rinto
