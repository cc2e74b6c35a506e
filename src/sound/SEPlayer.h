// The story's sound effects, addressed by bank (the scenario's channel number). Each effect is
// loaded whole through the file cache and played from memory. Main thread only.
#pragma once

#include <memory>
#include <vector>

namespace rinto {

class SEPlayer {
public:
    // GetStatus bits.
    static constexpr int STATUS_LOADING = 1;
    static constexpr int STATUS_PRESENT = 2;
    static constexpr int STATUS_VOLUME_MOVING = 4;
    static constexpr int STATUS_PAN_MOVING = 8;

    // Volume kinds: which configured volume scales the sound.
    enum { KIND_MUSIC = 0, KIND_SOUND = 1, KIND_VOICE = 2, KIND_SYSTEM = 3 };

    SEPlayer();
    ~SEPlayer();
    SEPlayer(const SEPlayer&) = delete;
    SEPlayer& operator=(const SEPlayer&) = delete;

    // Plays sound `sound` of the scenario's table on `bank`, `loops` times (0 = for ever),
    // fading in to `volume` (0…1) over `frames`, at `pan` (-1…1). An endless sound replayed on
    // its bank with the same number and kind is not restarted: it moves to the new volume and
    // pan. A missing file is reported on standard error and nothing plays.
    void Play(int bank, int sound, int frames, int loops, float volume, float pan, int kind);
    // Fades out over max(frames, 4) frames; sounds still loading end at once.
    void Stop(int bank, int frames);
    void StopAll(int frames);
    void SetVolume(int bank, float volume, int frames);
    void SetPanpot(int bank, float pan, int frames);

    // Of the first sound on the bank that is not fading out; 0 without one.
    int GetStatus(int bank) const;
    // The banks of every sound not fading out, in the order they were played.
    std::vector<int> GetBanks() const;
    // The endless sound on `bank` that is not fading out: its number and the volume and pan it
    // is going to. False without one.
    bool GetLoop(int bank, int& sound, float& volume, float& pan) const;

    void Suspend(bool suspended);
    // Finite sounds end (fading over 4 frames); endless ones reach their volume and pan.
    void Skip();
    // Every fade-out starts again from where it is, over 4 frames.
    void Clean();
    void Reset();
    void Update(float frames);

private:
    struct Channel;

    void StopChannel(std::vector<std::unique_ptr<Channel>>::iterator& it, int frames);

    bool suspended_ = false;
    std::vector<std::unique_ptr<Channel>> channels_;
};

}  // namespace rinto
