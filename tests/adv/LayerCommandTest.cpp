// The play half of the layer, wipe, movie and animation commands in a running scene with the
// demo's pictures and masks. Each command is built in the scene's context as the machine builds
// it (so its decode half runs first) while the story itself only waits.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "DemoSceneFixture.h"
#include "adv/SceneLoader.h"
#include "adv/commands/ANIMEWAIT.h"
#include "adv/commands/LAYERBACK.h"
#include "adv/commands/LAYERCTRL.h"
#include "adv/commands/LAYERINIT.h"
#include "adv/commands/LAYERLOAD.h"
#include "adv/commands/LAYERSELECT.h"
#include "adv/commands/LAYERSWAP.h"
#include "adv/commands/LAYERUNLOAD.h"
#include "adv/commands/LAYERWAIT.h"
#include "adv/commands/MOVIEWAIT.h"
#include "adv/commands/WIPE.h"
#include "adv/commands/WIPEWAIT.h"
#include "graphics/MaskWiper.h"
#include "layers/AnimationLayer.h"
#include "layers/BustupLayer.h"
#include "layers/LayerGroup.h"
#include "layers/MovieLayer.h"
#include "layers/PictureLayer.h"
#include "layers/ScreenLayer.h"
#include "layers/TileLayer.h"
#include "message/MessageLayer.h"
#include "message/SelectLayer.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "sound/Movie.h"

namespace rinto::test {
namespace {

// Table indices: pictures hills 0; bust-ups hiyori 0, angry 1; masks circle 0, nomask 1,
// broken 2; movie nomovie 0 (no archive holds it).
const char* const kStory = R"(
picture hills "bg_hills"
bustup hiyori "hiyori" "smile" number=1
bustup angry "hiyori" "angry" number=1
mask circle "circle"
mask nomask "nomask"
mask broken "broken"
movie nomovie "nomovie"
)";

// Colour parameters for tile loads. The tests expect kRed to reach the screen as 0xFF0000 and
// kBlue as 0x0000FF.
constexpr int kRed = 9900;
constexpr int kBlue = 9009;

// Arguments that load a tile (type 1) under the given id. The third field is 0, so a tile loaded
// over an existing layer does not keep that layer's properties.
Scripter::ArgsLAYERLOAD Tile(int id, int colour) {
    return {id, 1, 0, {960, 540, colour}};
}

// Packs value, frames and flags in the order LAYERCTRL reads them. With frames 0 the property is
// at its target at once; flag 0x80 makes the value relative to the present one.
Scripter::ArgsLAYERCTRL Ctrl(int target, int property, int value, int frames = 0, int flags = 0) {
    return {target, property, {value, frames, flags}};
}

// A movie whose answers the test sets.
class FakeMovie : public Movie {
public:
    bool IsPrepare() override { return prepare; }
    bool IsPlaying() override { return playing; }
    int64_t GetTime() override { return 0; }
    void SetVolume(float) override {}
    void Start() override {}
    void Stop() override {}
    void Update() override {}
    void Render() override {}
    Size GetFrameSize() const override { return Size(0, 0); }
    unsigned GetTexture() const override { return 0; }
    // True while the movie is still preparing, not once it is ready: a MOVIEWAIT of kind 1 holds
    // as long as this is set.
    bool prepare = false;
    bool playing = false;
};

// A one-shot animation that never gets to its end.
class StuckAnimation : public AnimationLayer {
public:
    StuckAnimation() : AnimationLayer(nullptr) {}
    // Claiming to have an end keeps ANIMEWAIT from dismissing it as endless, as it does the wisp.
    // Nothing here finishes the animation, so the wait runs into its frame limit.
    bool IsEndless() const override { return false; }
    void Render(const RenderParam&, int, bool) override {}
    std::unique_ptr<Layer> Clone() const override { return std::make_unique<StuckAnimation>(); }
};

// Each test starts with the story waiting, so only the commands a test builds itself change the
// layers. Table indices in their arguments refer to the order of the declarations in kStory.
class LayerCommandTest : public DemoSceneFixture {
protected:
    void SetUp() override {
        DemoSceneFixture::SetUp();
        StartWaiting(kStory);
    }

    // The screen rebuilt from the game state as a loaded game would be.
    void Rebuild() {
        // A second context over the same script and live game data receives a copy of the present
        // state before the jump, and the scene makes its layers from that. Layer pointers taken
        // before a call must not be used after it; fetch them again with LayerOf.
        auto context =
            std::make_unique<ADV::Context>(scene_.get(), g_script.get(), Context()->GetLiveGameData());
        context->SetTargetPosition(0);
        context->GetState() = State();
        scene_->Jump(context, ADV::SceneLoader::MODE_JUMP);
        ASSERT_TRUE(RunUntilPlaying());
    }
    // The colour at the screen's centre, as the scene last drew it.
    uint32_t CentrePixel() {
        // Reads back the whole root texture and picks row kHeight / 2, column kWidth / 2. The mask
        // drops the top byte, leaving red in the highest of the other three. Run a Frame() after
        // changing layers, or this still shows the earlier picture.
        const std::vector<uint32_t> pixels = ReadTexture(*scene_->GetRootGroup().GetTexture());
        return pixels[static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 2] & 0xFFFFFF;
    }
};

TEST_F(LayerCommandTest, LoadPlacesTheLayerUnderItsIdAndKeepsItOnRequest) {
    // The fields are id, type, keep flag and parameters: here picture 0 under id 10. Only a lower
    // bound is checked, since reading the picture from the archives may take any number of frames.
    EXPECT_GE(Play<ADV::LAYERLOAD>(Scripter::ArgsLAYERLOAD{10, 2, 0, {0}}), 1);
    auto* picture = dynamic_cast<PictureLayer*>(LayerOf(10));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->HasPicture());
    EXPECT_EQ(picture->GetSubZ(), 10);
    EXPECT_TRUE(scene_->AreLayersLive());

    ASSERT_GE(Play<ADV::LAYERLOAD>(Scripter::ArgsLAYERLOAD{20, 3, 0, {0}}), 1);
    // Moves the bust-up off its default x of 0, so that keeping the place (-100) and starting over
    // (0) give different results below.
    RunOnce<ADV::LAYERCTRL>(Ctrl(20, Layer::PROP_X, -100));
    auto* smile = dynamic_cast<BustupLayer*>(LayerOf(20));
    ASSERT_NE(smile, nullptr);
    EXPECT_EQ(smile->GetListener(), scene_.get()) << "its mouth follows the voices";
    EXPECT_EQ(smile->GetCharID(), 1);

    // An expression change keeps the place; a plain load starts over.
    ASSERT_GE(Play<ADV::LAYERLOAD>(Scripter::ArgsLAYERLOAD{20, 3, 1, {1}}), 1);
    Layer* angry = LayerOf(20);
    ASSERT_NE(dynamic_cast<BustupLayer*>(angry), nullptr);
    EXPECT_EQ(angry->GetPropertyValue(Layer::PROP_X), -100);
    ASSERT_GE(Play<ADV::LAYERLOAD>(Scripter::ArgsLAYERLOAD{20, 3, 0, {1}}), 1);
    EXPECT_EQ(LayerOf(20)->GetPropertyValue(Layer::PROP_X), 0);
    EXPECT_EQ(LayerOf(20)->GetSubZ(), 20);
}

TEST_F(LayerCommandTest, LoadOfAKindWithoutALayerEmptiesTheSlotLiveAndRebuilt) {
    struct Case {
        const char* name;
        int type;
        int param;
        const char* logged;
    };
    // Each row names a type and parameter that yield no layer. The tile loaded first in the loop
    // gives the slot something to lose, so finding it empty afterwards proves that the failed load
    // cleared it.
    const Case cases[] = {
        {"a picture the scenario lacks", 2, 9, "no layer of type 2"},
        {"a movie the scenario lacks", 6, 4, "no layer of type 6"},
        {"an unknown type", 42, 0, "no layer of type 42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play<ADV::LAYERLOAD>(Tile(1, kRed));
        ASSERT_NE(LayerOf(1), nullptr);
        LogCapture log;
        ASSERT_EQ(Play<ADV::LAYERLOAD>(Scripter::ArgsLAYERLOAD{1, c.type, 0, {c.param}}), 1);
        EXPECT_EQ(LayerOf(1), nullptr);
        // The state records the requested type even though no layer came of it. The rebuild
        // therefore tries the same load again and logs its own line, which is why two are counted
        // below.
        EXPECT_EQ(State().slots[State().allocator.Find(1)].front.type, c.type);
        Rebuild();
        EXPECT_EQ(LayerOf(1), nullptr);
        size_t lines = 0;
        for (size_t at = log.Text().find(c.logged); at != std::string::npos;
             at = log.Text().find(c.logged, at + 1))
            ++lines;
        EXPECT_EQ(lines, 2u) << "one line live, one on the rebuild:\n" << log.Text();
    }
}

TEST_F(LayerCommandTest, UnloadThenLoadInOneFrameTakesTheFreedSlotWhileTheOldLayerFades) {
    Play<ADV::LAYERLOAD>(Tile(1, kRed));
    // Taken before the unload, because the unload frees the id at once and Find(1) would no longer
    // give this slot.
    const int slot = State().allocator.Find(1);
    RunOnce<ADV::LAYERUNLOAD>(Scripter::ArgsLAYERUNLOAD{1, 30});
    ASSERT_EQ(Play<ADV::LAYERLOAD>(Tile(2, kBlue)), 1);
    EXPECT_EQ(State().allocator.Find(2), slot);
    auto* tile = dynamic_cast<TileLayer*>(LayerOf(2));
    ASSERT_NE(tile, nullptr);
    EXPECT_FLOAT_EQ(tile->GetTileColor().b, 1.0f);
    const auto& items = scene_->GetFrontLayer()->GetItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items.front().id, LayerGroup::kClearedId) << "the unloaded layer is still shown";
    // The fade was asked to last 30 frames; one more lets the finished layer be dropped from the
    // items.
    for (int i = 0; i < 31; ++i) Frame();
    EXPECT_EQ(scene_->GetFrontLayer()->GetItems().size(), 1u);
}

TEST_F(LayerCommandTest, WipeBringsTheBackPageToTheFront) {
    enum WIPER { NONE, PLAIN, MASK };
    // Upper bound in frames for cases that first read a mask from the archives, where the time
    // taken depends on the disk and not on the wipe.
    constexpr int kRead = 600;
    struct Case {
        const char* name;
        Scripter::ArgsWIPE args;
        bool skipping;
        // Frames until WIPE has finished; a mask read from the archives takes what it takes.
        int minFrames, maxFrames;
        WIPER wiper;  // what runs once it has started
        float vague;
        const char* logged;
    };
    // Arguments are wiper type, flags, frames and parameters; for a mask these are its index,
    // vague and reversed. Vague is divided by 256, so 64 gives 0.25, while 0 selects 100 and gives
    // about 0.39. A mask that can't be used falls back to a plain wipe of the same length, and the
    // damaged one gets the long bound because it has to be read before it is found bad.
    const Case cases[] = {
        {"no frames", {0, 0, 0, {}}, false, 1, 1, NONE, 0, nullptr},
        {"skipping", {1, 0, 60, {0}}, true, 1, 1, NONE, 0, nullptr},
        {"plain", {0, 0, 20, {}}, false, 20, 22, PLAIN, 0, nullptr},
        {"mask, vague 0", {1, 0, 20, {0, 0, 0}}, false, 20, kRead, MASK, 100.0f / 256, nullptr},
        {"mask, vague 64, reversed", {1, 0, 20, {0, 64, 1}}, false, 20, kRead, MASK, 0.25f, nullptr},
        {"a mask the archives lack", {1, 0, 20, {1}}, false, 20, 22, PLAIN, 0, "a plain wipe"},
        {"a damaged mask", {1, 0, 20, {2}}, false, 20, kRead, PLAIN, 0, "a plain wipe"},
        {"a mask the scenario lacks", {1, 0, 20, {7}}, false, 20, 22, PLAIN, 0, "a plain wipe"},
        {"flags bit 0", {0, 1, 20, {}}, false, 1, 1, PLAIN, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play<ADV::LAYERLOAD>(Tile(1, kRed));
        // After the copy, id 1 addresses the back page, so the blue load lands there while red
        // stays in front. The pixel check before the wipe depends on this order. The wipe returns
        // the id to the front page, which lets the next case start the same way.
        RunOnce<ADV::LAYERBACK>(Scripter::ArgsLAYERBACK{1});
        Play<ADV::LAYERLOAD>(Tile(1, kBlue));
        Frame();
        ASSERT_EQ(CentrePixel(), 0xFF0000u);
        Skipping(c.skipping);
        LogCapture log;
        Context()->Build<ADV::WIPE>(scene_.get(), c.args);
        int frames = 0;
        WIPER seen = NONE;
        float vague = 0;
        // The cap of 1200 frames lies above every maxFrames, so a wipe that never ends fails the
        // upper bound instead of hanging the test.
        while (Current<ADV::WIPE>() && frames < 2 * kRead) {
            Frame();
            ++frames;
            // The wiper exists only during the transition, so its kind and vague are noted the
            // first time one is seen. NONE left at the end means the page changed without any
            // transition.
            if (Wiper* wiper = scene_->GetScreenLayer()->GetWiper(); wiper && seen == NONE) {
                auto* mask = dynamic_cast<MaskWiper*>(wiper);
                seen = mask ? MASK : PLAIN;
                if (mask) vague = mask->GetVague();
            }
        }
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames) << log.Text();
        EXPECT_EQ(seen, c.wiper);
        if (c.wiper == MASK) {
            EXPECT_FLOAT_EQ(vague, c.vague);
        }
        if (c.logged) {
            EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
        }
        // Without waiting for the transition, WIPEWAIT waits for it.
        const int waited = Play<ADV::WIPEWAIT>(Scripter::ArgsWIPEWAIT{});
        // With flags bit 0, WIPE itself finished after one frame of its 20, so WIPEWAIT has about
        // 19 left to wait for; 18 leaves one frame of slack.
        if (c.args.flags & 1) {
            EXPECT_GE(waited, 18);
        }
        EXPECT_EQ(scene_->GetScreenLayer()->GetWiper(), nullptr);
        // Skipping is switched off before the last frame is drawn, so the next case does not load
        // its tiles while skipping.
        Skipping(false);
        Frame();
        EXPECT_EQ(CentrePixel(), 0x0000FFu);
        EXPECT_EQ(State().pageOfId[1], LayerTargets::PAGE_FRONT);
    }
}

TEST_F(LayerCommandTest, ControlMovesEveryLayerItsTargetAddresses) {
    Play<ADV::LAYERLOAD>(Tile(1, kRed));
    Play<ADV::LAYERLOAD>(Tile(2, kBlue));
    // Gives id 2 a different start from id 1, so the relative move of 10 further down must end at
    // 15 for one and 10 for the other.
    RunOnce<ADV::LAYERCTRL>(Ctrl(2, Layer::PROP_X, 5));
    // Building the command already records the selection that target -4 reads later, so it is
    // destroyed without running a frame.
    Context()->Build<ADV::LAYERSELECT>(scene_.get(), Scripter::ArgsLAYERSELECT{1, 2});
    Context()->DestroyCommand();
    struct Case {
        const char* name;
        Scripter::ArgsLAYERCTRL args;
        std::vector<Layer*> layers;
        std::vector<float> targets;
    };
    const std::vector<Case> cases = {
        {"the screen", Ctrl(-1, Layer::PROP_Y, 40), {scene_->GetScreenLayer()}, {40}},
        {"the front page group", Ctrl(-2, Layer::PROP_ALPHA, 500), {scene_->GetFrontLayer()}, {500}},
        {"the window and the choices",
         Ctrl(-3, Layer::PROP_ALPHA, 300, 10),
         {scene_->GetMessageLayer(), scene_->GetSelectLayer()},
         {300, 300}},
        {"one id, over 30 frames", Ctrl(1, Layer::PROP_Y, 60, 30), {LayerOf(1)}, {60}},
        {"the selected ids, relative",
         Ctrl(-4, Layer::PROP_X, 10, 0, 0x80),
         {LayerOf(1), LayerOf(2)},
         {10, 15}},
    };
    // The rows run in order on the same layers, and the commands return after one frame even when
    // the move takes longer. That is why the mover's target is checked, not its current position,
    // and why it must still be moving only where frames were given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunOnce<ADV::LAYERCTRL>(c.args), 1);
        for (size_t i = 0; i < c.layers.size(); ++i) {
            const Mover* mover = c.layers[i]->GetProperty(c.args.property);
            EXPECT_FLOAT_EQ(mover->GetTargetPos(), c.targets[i]);
            EXPECT_EQ(mover->IsMoving(), c.args.params[1] > 0);
        }
    }
    // The state holds the resolved destination, 5 + 10, and not the relative amount, so a rebuild
    // needs no knowledge of earlier moves.
    EXPECT_EQ(State().slots[State().allocator.Find(2)].front.properties[Layer::PROP_X], 15);

    // While skipping, a relative move that interrupts a running one lands where the state says.
    RunOnce<ADV::LAYERCTRL>(Ctrl(1, Layer::PROP_X, 300, 60));
    for (int i = 0; i < 10; ++i) Frame();
    Skipping(true);
    // The running move is partway to 300, but the state already says 300. Adding 50 must give 350
    // from the state, not 50 more than wherever the layer happens to be.
    RunOnce<ADV::LAYERCTRL>(Ctrl(1, Layer::PROP_X, 50, 30, 0x80 | 0x100));
    const Mover* x = LayerOf(1)->GetProperty(Layer::PROP_X);
    EXPECT_FALSE(x->IsMoving());
    EXPECT_FLOAT_EQ(x->GetCurrentPos(), 350);
    EXPECT_EQ(State().slots[State().allocator.Find(1)].front.properties[Layer::PROP_X], 350);
}

TEST_F(LayerCommandTest, InitPutsTheLayerBackToItsDefaults) {
    Play<ADV::LAYERLOAD>(Tile(1, kRed));
    // Both properties are moved off their default of 1000 first. The layer's values live in its
    // slot and the screen's in screenProperties, so each target is checked in the layer and in the
    // state.
    RunOnce<ADV::LAYERCTRL>(Ctrl(1, Layer::PROP_SCALE_X, 400));
    RunOnce<ADV::LAYERCTRL>(Ctrl(-1, Layer::PROP_COLOR_G, 200));
    RunOnce<ADV::LAYERINIT>(Scripter::ArgsLAYERINIT{1});
    RunOnce<ADV::LAYERINIT>(Scripter::ArgsLAYERINIT{-1});
    EXPECT_EQ(LayerOf(1)->GetPropertyValue(Layer::PROP_SCALE_X), 1000);
    EXPECT_EQ(scene_->GetScreenLayer()->GetPropertyValue(Layer::PROP_COLOR_G), 1000);
    EXPECT_EQ(State().slots[State().allocator.Find(1)].front.properties[Layer::PROP_SCALE_X], 1000);
    EXPECT_EQ(State().screenProperties[Layer::PROP_COLOR_G], 1000);
}

TEST_F(LayerCommandTest, LayerWaitWaitsForTheListedMoves) {
    Play<ADV::LAYERLOAD>(Tile(1, kRed));
    RunOnce<ADV::LAYERCTRL>(Ctrl(1, Layer::PROP_X, 100, 20));
    struct Case {
        const char* name;
        Scripter::ArgsLAYERWAIT args;
        int minFrames, maxFrames;
    };
    // Arguments are the target, the number of properties and the list. The rows share one 20-frame
    // move and depend on their order: the first returns after one frame and leaves about 19 for
    // the second, which waits although only one of its two properties is moving.
    const Case cases[] = {
        {"another property", {1, 1, {Layer::PROP_Y}}, 1, 1},
        {"the moving one", {1, 2, {Layer::PROP_Y, Layer::PROP_X}}, 19, 21},
        {"an id without a layer", {99, 1, {Layer::PROP_X}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int frames = Play<ADV::LAYERWAIT>(c.args);
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
    }
    // The window and then the choices.
    RunOnce<ADV::LAYERCTRL>(Ctrl(-3, Layer::PROP_ALPHA, 0, 10));
    // Target -3 stands for two layers, yet the bounds allow a single 10-frame move: both fade at
    // the same time, so waiting for one and then the other adds nothing.
    const int frames = Play<ADV::LAYERWAIT>(Scripter::ArgsLAYERWAIT{-3, 1, {Layer::PROP_ALPHA}});
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 11);
}

TEST_F(LayerCommandTest, BackCopiesToTheBackPageAndSwapExchangesTheDrawingOrder) {
    Play<ADV::LAYERLOAD>(Tile(1, kRed));
    Play<ADV::LAYERLOAD>(Tile(2, kBlue));
    // A value other than the default shows that the back page gets a copy with its properties, not
    // a freshly loaded tile.
    RunOnce<ADV::LAYERCTRL>(Ctrl(1, Layer::PROP_X, 70));
    RunOnce<ADV::LAYERBACK>(Scripter::ArgsLAYERBACK{1});
    Layer* front = LayerOf(1, LayerTargets::PAGE_FRONT);
    Layer* copy = LayerOf(1, LayerTargets::PAGE_BACK);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, front);
    EXPECT_EQ(copy->GetPropertyValue(Layer::PROP_X), 70);
    RunOnce<ADV::LAYERBACK>(Scripter::ArgsLAYERBACK{1});
    EXPECT_EQ(LayerOf(1, LayerTargets::PAGE_BACK), copy) << "no second copy";

    // Slots are noted before the swap, because it is the ids that change places: afterwards id 2
    // finds red's slot. The layers stay in their slots on both pages and take the new id as their
    // sub-priority.
    const int redSlot = State().allocator.Find(1);
    const int blueSlot = State().allocator.Find(2);
    RunOnce<ADV::LAYERSWAP>(Scripter::ArgsLAYERSWAP{1, 2});
    EXPECT_EQ(State().allocator.Find(2), redSlot);
    EXPECT_EQ(State().pageOfId[2], LayerTargets::PAGE_BACK) << "the page goes with the slot";
    EXPECT_EQ(scene_->GetLayer(LayerTargets::PAGE_FRONT, redSlot)->GetSubZ(), 2);
    EXPECT_EQ(scene_->GetLayer(LayerTargets::PAGE_BACK, redSlot)->GetSubZ(), 2);
    EXPECT_EQ(scene_->GetLayer(LayerTargets::PAGE_FRONT, blueSlot)->GetSubZ(), 1);
    // Red (now id 2) is drawn in front of blue (now id 1) at equal priority.
    Frame();
    EXPECT_EQ(CentrePixel(), 0xFF0000u);
}

TEST_F(LayerCommandTest, MovieWaitWaitsForItsKindOnly) {
    // A load of type 0 gives id 5 a slot in the state, into which the test then puts a layer
    // around its own movie.
    Play<ADV::LAYERLOAD>(Scripter::ArgsLAYERLOAD{5, 0, 0, {}});
    auto movie = std::make_shared<FakeMovie>();
    // The raw pointer is taken before the shared one is moved away. It stays usable because the
    // layer in the slot keeps the movie alive.
    FakeMovie* fake = movie.get();
    scene_->GetFrontLayer()->SetLayer(
        State().allocator.Find(5),
        std::make_unique<MovieLayer>(std::move(movie), MovieLayer::Param(), nullptr));
    struct Case {
        const char* name;
        Scripter::ArgsMOVIEWAIT args;
        bool prepare, playing;
        bool waits;
    };
    // Kind 1 waits while the movie prepares and kind 2 while it plays. Any other kind, and a
    // target that is no movie, lets the story go on even with both answers true.
    const Case cases[] = {
        {"preparing, kind 1", {5, 1}, true, true, true},
        {"prepared, kind 1", {5, 1}, false, true, false},
        {"playing, kind 2", {5, 2}, false, true, true},
        {"ended, kind 2", {5, 2}, false, false, false},
        {"another kind", {5, 3}, true, true, false},
        {"the screen", {-1, 2}, true, true, false},
        {"an id without a layer", {6, 2}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->prepare = c.prepare;
        fake->playing = c.playing;
        Context()->Build<ADV::MOVIEWAIT>(scene_.get(), c.args);
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(Current<ADV::MOVIEWAIT>() != nullptr, c.waits);
        // Clearing both answers releases whichever wait is running, so one more frame must end it
        // and the next case starts without a command.
        fake->prepare = fake->playing = false;
        Frame();
        EXPECT_EQ(Current<ADV::MOVIEWAIT>(), nullptr);
    }
    // A movie the archives lack has ended before it began.
    ASSERT_EQ(Play<ADV::LAYERLOAD>(Scripter::ArgsLAYERLOAD{6, 6, 0, {0, 1000}}), 1);
    // The scenario declares this movie, so a layer is made even though no archive holds its file.
    // An index the scenario lacks would leave the slot empty instead.
    ASSERT_NE(dynamic_cast<MovieLayer*>(LayerOf(6)), nullptr);
    EXPECT_EQ(Play<ADV::MOVIEWAIT>(Scripter::ArgsMOVIEWAIT{6, 2}), 1);
}

TEST_F(LayerCommandTest, AnimeWaitEndsWithTheAnimationAndNeverHangs) {
    // A vertical slash runs a few frames; the wisp never ends.
    Play<ADV::LAYERLOAD>(Scripter::ArgsLAYERLOAD{6, 4, 0, {1}});
    Play<ADV::LAYERLOAD>(Scripter::ArgsLAYERLOAD{7, 4, 0, {0}});
    Play<ADV::LAYERLOAD>(Scripter::ArgsLAYERLOAD{8, 0, 0, {}});
    scene_->GetFrontLayer()->SetLayer(State().allocator.Find(8), std::make_unique<StuckAnimation>());
    {
        const int frames = Play<ADV::ANIMEWAIT>(Scripter::ArgsANIMEWAIT{6});
        EXPECT_GT(frames, 1);
        EXPECT_LT(frames, 60);
        EXPECT_TRUE(dynamic_cast<AnimationLayer*>(LayerOf(6))->IsDone());
    }
    {
        LogCapture log;
        // The wisp reports itself endless, so the command logs that and finishes in its first
        // frame instead of using up the limit.
        EXPECT_EQ(Play<ADV::ANIMEWAIT>(Scripter::ArgsANIMEWAIT{7}), 1);
        EXPECT_NE(log.Text().find("endless"), std::string::npos) << log.Text();
    }
    {
        // The limit counts the frames the command runs in; the layers need not be drawn meanwhile.
        scene_->SetLayersLive(false);
        LogCapture log;
        EXPECT_EQ(Play<ADV::ANIMEWAIT>(Scripter::ArgsANIMEWAIT{8}, 2000), ADV::ANIMEWAIT::kLimitFrames);
        EXPECT_NE(log.Text().find("gave up"), std::string::npos) << log.Text();
        // Drawing is switched back on before the next animation is loaded, so the stopped layers
        // affect only the limit check.
        scene_->SetLayersLive(true);
    }
    // Skipping finishes the animation at once.
    Play<ADV::LAYERLOAD>(Scripter::ArgsLAYERLOAD{6, 4, 0, {2}});
    // Set only after a new animation is loaded under id 6. The earlier one is already done and
    // would end the wait at once even without skipping.
    Skipping(true);
    EXPECT_EQ(Play<ADV::ANIMEWAIT>(Scripter::ArgsANIMEWAIT{6}), 1);
    EXPECT_TRUE(dynamic_cast<AnimationLayer*>(LayerOf(6))->IsDone());
}

TEST_F(LayerCommandTest, RebuildDoesNotPlayAFinishedAnimationAgain) {
    Play<ADV::LAYERLOAD>(Scripter::ArgsLAYERLOAD{6, 4, 0, {1}});
    // The animation must still be running here. Being done afterwards then comes from the rebuild,
    // which puts a one-shot animation at its end instead of replaying it.
    ASSERT_FALSE(dynamic_cast<AnimationLayer*>(LayerOf(6))->IsDone());
    Rebuild();
    auto* animation = dynamic_cast<AnimationLayer*>(LayerOf(6));
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->IsDone());
    EXPECT_EQ(animation->GetSubZ(), 6);
}

}  // namespace
}  // namespace rinto::test
