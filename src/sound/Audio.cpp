/*
 * Starts, pauses and stops the engine by installing or clearing the shared AudioManager instance.
 * Initialize clears the old one first, so a failed start leaves none installed.
 */
#include "sound/Audio.h"

#include "sound/AudioManager.h"

namespace rinto::Audio {

unsigned BytesPerSample(PCMTYPE type) {
    switch (type) {
        case PCMTYPE_U8:
            return 1;
        case PCMTYPE_S16:
            return 2;
        case PCMTYPE_FLOAT:
            return 4;
    }
    return 0;
}

bool Initialize(std::unique_ptr<Device> device) {
    Finalize();
    std::shared_ptr<AudioManager> manager = AudioManager::Create(std::move(device));
    if (!manager) return false;
    AudioManager::SetInstance(std::move(manager));
    return true;
}

void Finalize() {
    AudioManager::SetInstance(nullptr);
}

void Pause(bool paused) {
    // The local pointer keeps the manager alive during the call; without one the request is
    // dropped.
    if (std::shared_ptr<AudioManager> manager = AudioManager::GetInstance()) manager->Pause(paused);
}

bool IsInitialized() {
    return AudioManager::GetInstance() != nullptr;
}

}  // namespace rinto::Audio
