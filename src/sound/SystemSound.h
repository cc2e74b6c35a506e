// The interface sounds: short ADPCM sounds from the bank "/sysse.bin", held in memory and played
// by name. The bank (little-endian): bytes 8–11 the entry count N, then N entries of 24 bytes from
// offset 12, each a NUL-terminated name in its first 16 bytes and the sound's byte offset in the
// next 4; a sound is a 16-byte header (its byte size at 4, channels at 8, rate at 10, frames to
// play at 12) and its blocks (SystemSoundDecoder).
//
// Play and StopAll run on the main thread under the bank's lock; each playing voice queues its
// next buffer from the audio thread and touches only its own state there.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/Buffer.h"

namespace rinto {

class SystemSound {
public:
    class Voice;

    static constexpr uint32_t kCountOffset = 8;
    static constexpr uint32_t kEntriesOffset = 12;
    static constexpr uint32_t kEntryBytes = 24;
    static constexpr uint32_t kNameBytes = 16;
    static constexpr uint32_t kOffsetOffset = 16;

    struct Entry {
        std::string name;
        const uint8_t* sound;  // the header, inside the bank
        uint32_t bytes;        // what the file holds from the header on
    };

    // Copies the bank. Entries whose sound lies outside the file are left out, with a log line.
    SystemSound(const void* data, unsigned size);
    ~SystemSound();
    SystemSound(const SystemSound&) = delete;
    SystemSound& operator=(const SystemSound&) = delete;

    // Starts the sound at `volume` (0…1) times the configured system volume; the same sound may
    // play several times at once. False when the bank has no such name.
    bool Play(const char* name, float volume);
    void StopAll();

    // Sorted by name. For the inspector and the tests.
    const std::vector<Entry>& GetEntries() const { return entries_; }
    const Entry* Find(const char* name) const;
    size_t GetPlayingCount();

private:
    std::mutex mutex_;
    Buffer bank_;
    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<Voice>> voices_;
};

// The bank loaded at start-up, or null.
extern std::unique_ptr<SystemSound> g_sysSound;

// The names the menus play.
extern const char* const SYSSE_DECIDE;
extern const char* const SYSSE_MOVE;
extern const char* const SYSSE_ERROR;
extern const char* const SYSSE_CANCEL;
extern const char* const SYSSE_MENU;
extern const char* const SYSSE_AUTOSKIP_ON;
extern const char* const SYSSE_AUTOSKIP_OFF;

// g_sysSound->Play; false without a bank.
bool PlaySysSound(const char* name, float volume);

}  // namespace rinto
