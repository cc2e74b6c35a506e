/*
 * Plays short named sounds out of one bank held in memory. The constructor copies the bank, checks
 * its table and builds a name-sorted list whose entries point into that copy; Find searches it,
 * and Play starts a new voice per call. The voice list is guarded by mutex_, while the entries do
 * not change after construction and are read without it.
 */
#include "sound/SystemSound.h"

#include <algorithm>
#include <cstring>

#include "host/Log.h"
#include "save/SaveData.h"
#include "sound/SystemSoundDecoder.h"
#include "sound/SystemSoundVoice.h"

namespace rinto {

std::unique_ptr<SystemSound> g_sysSound;

const char* const SYSSE_DECIDE = "Select";
const char* const SYSSE_MOVE = "Cursor";
const char* const SYSSE_ERROR = "Fail";
const char* const SYSSE_CANCEL = "Cancel";
const char* const SYSSE_MENU = "Menu";
// Turning auto or skip on and off shares the decide and cancel sounds.
const char* const SYSSE_AUTOSKIP_ON = "Select";
const char* const SYSSE_AUTOSKIP_OFF = "Cancel";

namespace {

// Built byte by byte, so neither the alignment of p nor the host's byte order matters.
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

SystemSound::SystemSound(const void* data, unsigned size) {
    if (!data || size == 0) return;
    bank_ = Buffer(data, size);
    if (bank_.IsEmpty()) return;
    const uint8_t* bytes = bank_.data;
    if (size < kEntriesOffset) {
        host::Log("sysse : the bank is too short (%u bytes)", size);
        return;
    }
    uint32_t count = Get32(bytes + kCountOffset);
    // Only whole entries count: a 100-byte bank has room for (100 - 12) / 24 = 3. A larger count
    // is cut to that, and the entries that fit stay usable.
    const uint32_t room = (size - kEntriesOffset) / kEntryBytes;
    if (count > room) {
        host::Log("sysse : %u entries do not fit in %u bytes", count, size);
        count = room;
    }
    entries_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + kEntriesOffset + i * kEntryBytes;
        const uint32_t offset = Get32(entry + kOffsetOffset);
        // A name without its NUL ends with the field, never in the next entry.
        const char* name = reinterpret_cast<const char*>(entry);
        std::string text(name, strnlen(name, kNameBytes));
        // The first test must come first: it keeps the unsigned subtraction from wrapping.
        if (offset > size || size - offset < SystemSoundDecoder::kHeaderBytes) {
            host::Log("sysse : %s lies outside the bank", text.c_str());
            continue;
        }
        // The size runs to the end of the bank, not to the next sound.
        entries_.push_back({std::move(text), bytes + offset, size - offset});
    }
    // Must order exactly as Find compares. Being stable, it keeps equal names in bank order, so
    // Find returns the first of them.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
    });
}

SystemSound::~SystemSound() {
    // Voices play from entries that point into bank_, so they go while it still exists.
    StopAll();
}

const SystemSound::Entry* SystemSound::Find(const char* name) const {
    if (!name) return nullptr;
    auto it = std::lower_bound(
        entries_.begin(), entries_.end(), name,
        [](const Entry& entry, const char* key) { return std::strcmp(entry.name.c_str(), key) < 0; });
    return it != entries_.end() && it->name == name ? &*it : nullptr;
}

bool SystemSound::Play(const char* name, float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Finished voices are removed here, on the next Play, rather than when they end.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const std::unique_ptr<Voice>& voice) { return !voice->IsPlaying(); }),
                  voices_.end());
    const Entry* entry = Find(name);
    if (!entry) return false;
    const float factor = g_saveData ? g_saveData->config.systemVolume / 100.0f : 1.0f;
    // NaN fails the comparison and becomes silence. A volume of 0.5 with systemVolume at 80 starts
    // the voice at 0.4.
    const float clamped = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
    auto voice = std::make_unique<Voice>(*entry);
    voice->Start(clamped * factor);
    voices_.push_back(std::move(voice));
    return true;
}

void SystemSound::StopAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.clear();
}

size_t SystemSound::GetPlayingCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Finished voices may still be in the list, so its size would count too many.
    return static_cast<size_t>(
        std::count_if(voices_.begin(), voices_.end(),
                      [](const std::unique_ptr<Voice>& voice) { return voice->IsPlaying(); }));
}

bool PlaySysSound(const char* name, float volume) {
    return g_sysSound && g_sysSound->Play(name, volume);
}

}  // namespace rinto
