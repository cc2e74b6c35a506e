// Layer type 6: a movie inside the layer tree, so that it is positioned, faded, clipped and wiped
// like a picture. The layer starts the movie, updates it, sets its volume from the player's
// settings and draws its newest picture over the layer's 960 x 544 frame. Clones share the one
// playing movie, which plays until the last of them is gone. GL thread only.
#pragma once

#include <memory>
#include <string>

#include "layers/Layer.h"

namespace rinto {

class Movie;

class MovieLayer : public Layer {
public:
    // Which configured volume scales the movie's sound; other kinds play at the layer's volume.
    enum VOLUMEKIND {
        VOLUME_NONE = 0,
        VOLUME_MUSIC = 1,    // ConfigData::bgmVolume
        VOLUME_EFFECTS = 2,  // ConfigData::seVolume
        VOLUME_VOICES = 3,   // ConfigData::voiceVolume
    };

    struct Param {
        int volumeKind = VOLUME_NONE;
        float volume = 1.0f;  // clamped to 0…1
    };

    // CreateMovie(path), started at once.
    MovieLayer(const std::string& path, const Param& param, const Layer* previous);
    // Plays `movie` (started here); a null movie draws nothing and is neither preparing nor playing.
    MovieLayer(std::shared_ptr<Movie> movie, const Param& param, const Layer* previous);
    // Shares the source's movie.
    explicit MovieLayer(const MovieLayer* source);
    ~MovieLayer() override;

    bool IsPrepare() const;
    bool IsPlaying() const;
    // Movie volume = the configured volume of the kind x the layer's volume.
    void UpdateVolume();
    // The setting for `kind`, percent x 0.01; 1 for VOLUME_NONE, other kinds and without save data.
    static float GetConfiguredVolume(int kind);

    // Also updates the movie and its volume, so a changed setting is heard at once.
    void Update(float frames) override;
    // Blend 0 at full alpha draws in the opaque pass, anything else in the translucent one; the
    // layer's colour, alpha and filter apply to the picture as they do to a picture layer's.
    void Render(const RenderParam& parent, int order, bool opaquePass) override;
    std::unique_ptr<Layer> Clone() const override;

    const std::shared_ptr<Movie>& GetMovie() const { return movie_; }
    int GetVolumeKind() const { return volumeKind_; }
    float GetVolume() const { return volume_; }

private:
    int volumeKind_ = VOLUME_NONE;
    float volume_ = 1.0f;
    std::shared_ptr<Movie> movie_;
};

}  // namespace rinto
