#include <gtest/gtest.h>

#include <memory>

#include "layers/LayerFixture.h"
#include "layers/MovieLayer.h"
#include "layers/MovieLayerLoader.h"
#include "save/SaveData.h"
#include "sound/Movie.h"
#include "sound/MovieFixture.h"

namespace rinto {
namespace {

using test::LoggedMovie;
using test::MovieLog;

// Sets a property at once, without a move over time.
void Set(Layer& layer, int property, float value) {
    layer.GetProperty(property)->Reset(value);
}

TEST(MovieLayerTest, VolumeIsTheSettingOfItsKindTimesItsOwn) {
    // Settings are percentages: music at 0.5 with the setting 40 plays at 0.2. The layer's own
    // volume is limited to 1 before the setting applies, so 1.5 with voices at 80 gives 0.80;
    // limiting afterwards would give 1. An unknown kind or absent save data leaves the own volume
    // unchanged.
    struct Case {
        const char* name;
        int kind;
        float volume;
        bool saveData;
        float expected;
    } cases[] = {
        {"no kind", MovieLayer::VOLUME_NONE, 0.5f, true, 0.5f},
        {"music", MovieLayer::VOLUME_MUSIC, 0.5f, true, 0.5f * 0.40f},
        {"effects", MovieLayer::VOLUME_EFFECTS, 1.0f, true, 0.60f},
        {"voices, loaded at 1500", MovieLayer::VOLUME_VOICES, 1.5f, true, 0.80f},
        {"a kind of no setting", 7, 0.7f, true, 0.7f},
        {"music without save data", MovieLayer::VOLUME_MUSIC, 0.5f, false, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings must stand before the layer is built, because the volume is checked
        // straight after construction, without an Update.
        if (c.saveData) {
            g_saveData = std::make_unique<SaveData>();
            g_saveData->config.bgmVolume = 40;
            g_saveData->config.seVolume = 60;
            g_saveData->config.voiceVolume = 80;
        }
        MovieLog log;
        MovieLayer layer(std::make_shared<LoggedMovie>(&log), {c.kind, c.volume}, nullptr);
        // Building the layer starts the movie, exactly once.
        EXPECT_EQ(log.starts, 1);
        EXPECT_FLOAT_EQ(log.volume, c.expected);
        // Later cases rely on this: the one without save data needs the pointer to be null.
        g_saveData.reset();
    }
}

TEST(MovieLayerTest, AChangedSettingIsHeardAtTheNextUpdate) {
    g_saveData = std::make_unique<SaveData>();
    g_saveData->config.bgmVolume = 100;
    MovieLog log;
    MovieLayer layer(std::make_shared<LoggedMovie>(&log), {MovieLayer::VOLUME_MUSIC, 0.5f}, nullptr);
    EXPECT_FLOAT_EQ(log.volume, 0.5f);
    g_saveData->config.bgmVolume = 20;
    // Update works the volume out again from the setting, 0.20 * 0.5 = 0.1, so a change in the
    // options needs no call to the layer.
    layer.Update(1);
    EXPECT_EQ(log.updates, 1);
    EXPECT_FLOAT_EQ(log.volume, 0.1f);
    g_saveData.reset();
}

TEST(MovieLayerTest, ClonesShareOneMovieThatLivesUntilTheLastOfThemGoes) {
    MovieLog log;
    auto layer = std::make_unique<MovieLayer>(std::make_shared<LoggedMovie>(&log),
                                              MovieLayer::Param{MovieLayer::VOLUME_EFFECTS, 0.25f}, nullptr);
    std::unique_ptr<Layer> clone = layer->Clone();
    auto* movieClone = dynamic_cast<MovieLayer*>(clone.get());
    ASSERT_NE(movieClone, nullptr);
    // Both layers point to the same movie, and the single start counted below shows that cloning
    // does not restart it.
    EXPECT_EQ(movieClone->GetMovie(), layer->GetMovie());
    EXPECT_EQ(movieClone->GetVolumeKind(), MovieLayer::VOLUME_EFFECTS);
    EXPECT_FLOAT_EQ(movieClone->GetVolume(), 0.25f);
    EXPECT_EQ(log.starts, 1);
    // The original goes first, so the clone alone has to keep the movie alive and playing.
    layer.reset();
    EXPECT_FALSE(log.destroyed);
    EXPECT_TRUE(movieClone->IsPlaying());
    clone.reset();
    EXPECT_TRUE(log.destroyed);
}

class MovieLayerRenderTest : public test::LayerFixture {
protected:
    void SetUp() override {
        LayerFixture::SetUp();
        // Textures need the OpenGL context, so this follows the base SetUp, and the deletion comes
        // before the base TearDown.
        texture_ = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFF3080C0));
    }
    void TearDown() override {
        glDeleteTextures(1, &texture_);
        LayerFixture::TearDown();
    }
    // Magenta is not a colour the picture can produce here, so a pixel that still has it was not
    // drawn. Depth and stencil are cleared too, or marks from one pass could reject the next.
    void Clear() {
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    GLuint texture_ = 0;
};

TEST_F(MovieLayerRenderTest, DrawsOnlyAPlayingPictureInThePassItsBlendAndAlphaChoose) {
    const uint32_t magenta = 0xFFFF00FF;
    struct Case {
        // A picture needs a started, running movie and a texture. Given those, alpha 1000 with
        // blend 0 draws in the opaque pass, and lower alpha or another blend moves it to the
        // translucent one.
        const char* name;
        float alpha;
        int blend;
        bool preparing;
        bool playing;
        bool texture;
        bool drawsOpaque;
        bool drawsTranslucent;
    } cases[] = {
        {"opaque", 1000, 0, false, true, true, true, false},
        {"half transparent", 500, 0, false, true, true, false, true},
        {"additive", 1000, 1, false, true, true, false, true},
        {"still preparing", 1000, 0, true, true, true, false, false},
        {"ended", 1000, 0, false, false, true, false, false},
        {"no picture yet", 1000, 0, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovieLog log;
        log.preparing = c.preparing;
        log.playing = c.playing;
        // Texture 0 stands for a movie that has not delivered a frame.
        log.texture = c.texture ? texture_ : 0;
        MovieLayer layer(std::make_shared<LoggedMovie>(&log), {}, nullptr);
        Set(layer, Layer::PROP_ALPHA, c.alpha);
        Set(layer, Layer::PROP_BLEND, float(c.blend));
        for (bool opaquePass : {true, false}) {
            Clear();
            layer.Render(Layer::RenderParam(), 1, opaquePass);
            // Switches off depth and stencil testing that the drawing may leave on, before the
            // pixel is read and the next clear runs.
            DisableDepthStencil();
            EXPECT_EQ(LayerPixel(0, 0) != magenta, opaquePass ? c.drawsOpaque : c.drawsTranslucent)
                << (opaquePass ? "opaque pass " : "translucent pass ") << Hex(LayerPixel(0, 0));
        }
    }
}

TEST_F(MovieLayerRenderTest, ColourAlphaAndPositionApplyLikeAPictures) {
    MovieLog log;
    log.texture = texture_;
    MovieLayer layer(std::make_shared<LoggedMovie>(&log), {}, nullptr);
    Set(layer, Layer::PROP_ALPHA, 500);
    // 480 is half the screen's width, so the picture's left edge moves to the middle. At alpha 500
    // the colour 3080C0 over black halves to 184060.
    Set(layer, Layer::PROP_X, 480);
    Layer::RenderLayers(Layer::RenderParam(), {&layer}, 1);
    DisableDepthStencil();
    // Half over the black of the empty screen; the left half of the screen stays black.
    EXPECT_PRED3(Near, LayerPixel(200, 0), 0xFF184060u, 3) << Hex(LayerPixel(200, 0));
    EXPECT_PRED3(Near, LayerPixel(-200, 0), 0xFF000000u, 3) << Hex(LayerPixel(-200, 0));
}

TEST_F(MovieLayerRenderTest, AMovieTheArchivesDoNotHoldIsNeitherPreparingNorPlaying) {
    MovieLayerLoader loader("/movie/nowhere.mp4", MovieLayer::VOLUME_VOICES, 0.5f);
    // The loader has nothing to wait for, even with a missing file, and still creates a layer with
    // its kind and volume. Script code waiting for the movie to prepare or end therefore goes on
    // at once.
    EXPECT_FALSE(loader.IsLoading());
    std::unique_ptr<Layer> created = loader.CreateLayer(nullptr);
    auto* layer = dynamic_cast<MovieLayer*>(created.get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetVolumeKind(), MovieLayer::VOLUME_VOICES);
    EXPECT_FLOAT_EQ(layer->GetVolume(), 0.5f);
    layer->Update(1);
    EXPECT_FALSE(layer->IsPrepare());
    EXPECT_FALSE(layer->IsPlaying());

    // A layer may also hold no movie at all; Update, Render and both queries must cope with the
    // null pointer.
    MovieLayer empty(std::shared_ptr<Movie>(), {}, nullptr);
    empty.Update(1);
    empty.Render(Layer::RenderParam(), 1, true);
    EXPECT_FALSE(empty.IsPrepare());
    EXPECT_FALSE(empty.IsPlaying());
}

}  // namespace
}  // namespace rinto
