// Bust-up layers: every eye state and mouth level drawn and read back against the composite of
// the parts, the shared body cache, and the blink counted in update calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "PictureFixture.h"
#include "base/RunSeed.h"
#include "layers/BustupLayer.h"
#include "pic/BustupWriter.h"

namespace rinto {
namespace {

using test::Canvas;

// Stands in for whatever drives the mouth: the layer asks for the level through this callback, so
// a test changes the mouth by setting the field and updating the layer.
struct MouthListener : BustupLayer::Listener {
    int level = 0;
    int GetMouthLevel(BustupLayer*) override { return level; }
};

// A bust-up of 80 x 120: a body with soft translucent shoulders, two expressions ("smile" with
// a face, "angry" without), eyes whose states differ in size and mouths that grow.
struct Character {
    Canvas body{80, 120}, face{80, 120};
    Canvas bases[2] = {Canvas(80, 120), Canvas(80, 120)};
    // Indexed by expression, then by eye state (0 open, 1 half, 2 closed) or mouth level.
    Canvas eyes[2][3], mouths[2][3];
    // The built bust-up. The layers are constructed from a pointer into it, and each test declares
    // its Character ahead of them so that the bytes outlive them.
    std::vector<uint8_t> file;

    Character() {
        body.Fill(10, 40, 70, 120, 90, 60, 160, 255);
        // The bottom 20 rows span the full width. Only the outer 10 columns on each side are
        // translucent, which tests blending with the background.
        for (int x = 0; x < 80; ++x)
            body.Fill(x, 100, x + 1, 120, 90, 60, 160, uint8_t(x < 10 || x >= 70 ? 90 : 255));
        body.Fill(20, 0, 60, 40, 240, 210, 190, 255);  // head
        face.Fill(20, 8, 60, 20, 120, 70, 30, 255);    // fringe
        bases[0].Fill(24, 20, 56, 38, 250, 200, 200, 255);
        bases[1].Fill(24, 20, 56, 38, 230, 180, 170, 255);
        bases[1].Fill(24, 20, 56, 22, 60, 30, 20, 160);  // frown shade, translucent
        for (int e = 0; e < 2; ++e) {
            for (int k = 0; k < 3; ++k) {
                eyes[e][k] = Canvas(80, 120);
                // The top edge moves down by one row per state, so the eye closes around its
                // middle: rows 24 to 29, 25 to 28, then 26 and 27. The blue value of 80 * e tells
                // the two expressions' eyes apart.
                const int open = 6 - 2 * k;  // eye height 6, 4, 2
                eyes[e][k].Fill(28, 24 + (6 - open) / 2, 36, 24 + (6 - open) / 2 + open, 30, 30,
                                uint8_t(80 * e), 255);
                eyes[e][k].Fill(44, 24 + (6 - open) / 2, 52, 24 + (6 - open) / 2 + open, 30, 30,
                                uint8_t(80 * e), 255);
                mouths[e][k] = Canvas(80, 120);
                // Heights are 1, 3 and 5 rows. The middle level is translucent, so that the mouth
                // too has to be blended over the base and not just copied.
                mouths[e][k].Fill(36, 32, 44, 33 + 2 * k, 180, 40, 50, uint8_t(k == 1 ? 200 : 255));
            }
        }
        tool::BustupWriter::Input input;
        input.width = 80;
        input.height = 120;
        input.blockSize = 32;
        // The anchor is the middle of the 80 x 120 picture, and the tests' placement arithmetic
        // adds the same 40 and 60.
        input.anchorX = 40;
        input.anchorY = 60;
        input.body.rgba = body.rgba;
        input.faces.push_back({face.rgba});
        const char* names[2] = {"smile", "angry"};
        for (int e = 0; e < 2; ++e) {
            tool::BustupWriter::Expression x;
            x.name = names[e];
            x.base.rgba = bases[e].rgba;
            for (int k = 0; k < 3; ++k)
                x.eyes[k].rgba = eyes[e][k].rgba, x.mouths[k].rgba = mouths[e][k].rgba;
            // An index into input.faces; -1 means that the expression has no face of its own.
            x.face = e == 0 ? 0 : -1;
            input.expressions.push_back(x);
        }
        std::string error;
        // An ASSERT cannot be used in a constructor, because it returns from the function, so a
        // failed build is only recorded here.
        EXPECT_TRUE(tool::BustupWriter::Build(input, &file, nullptr, &error)) << error;
    }

    // The picture the parts make, composited independently of the writer.
    Canvas Expected(int expression, int eye, int mouth) const {
        Canvas out = body;
        // Source-over blending with colours that are not premultiplied, hence the division by the
        // resulting alpha. For example the mouth's red 180 at alpha 200 over an opaque 250 gives
        // 141.2 + 53.9, stored as 195.
        auto over = [&](const Canvas& top) {
            for (size_t i = 0; i < out.rgba.size(); i += 4) {
                const float sa = top.rgba[i + 3] / 255.0f, da = out.rgba[i + 3] / 255.0f;
                const float oa = sa + da * (1 - sa);
                // Both pixels are fully transparent; going on would divide by zero.
                if (oa <= 0) continue;
                for (int c = 0; c < 3; ++c) {
                    out.rgba[i + c] =
                        uint8_t((top.rgba[i + c] * sa + out.rgba[i + c] * da * (1 - sa)) / oa + 0.5f);
                }
                out.rgba[i + 3] = uint8_t(oa * 255 + 0.5f);
            }
        };
        // Painted from back to front. Only expression 0 has a face, matching the indices given to
        // the writer.
        if (expression == 0) over(face);
        over(bases[expression]);
        over(mouths[expression][mouth]);
        over(eyes[expression][eye]);
        return out;
    }
};

class BustupLayerTest : public test::LayerTargetFixture {
protected:
    // The first update is unconditional, so that the layer is updated after a change of mouth
    // level even if its eyes already match. The limit of 2000 spans several blinks, since a
    // countdown lasts at most 344 updates, and keeps a layer that stops blinking from hanging the
    // test.
    static void UpdateUntilEyes(BustupLayer& layer, int state) {
        layer.Update(1);
        for (int i = 0; i < 2000 && layer.GetEyeState() != state; ++i) layer.Update(1);
        ASSERT_EQ(layer.GetEyeState(), state);
    }
};

TEST_F(BustupLayerTest, EveryEyeStateAndMouthLevelDrawsTheComposite) {
    const Character character;
    for (int e = 0; e < 2; ++e) {
        BustupLayer layer(character.file.data(), unsigned(character.file.size()), e == 0 ? "smile" : "angry",
                          {3}, nullptr);
        ASSERT_TRUE(layer.HasBody());
        ASSERT_TRUE(layer.HasExpression());
        MouthListener listener;
        layer.SetListener(&listener);
        for (int eye = 0; eye < 3; ++eye) {
            for (int mouth = 0; mouth < 3; ++mouth) {
                SCOPED_TRACE("expression " + std::to_string(e) + " eyes " + std::to_string(eye) + " mouth " +
                             std::to_string(mouth));
                listener.level = mouth;
                UpdateUntilEyes(layer, eye);
                ASSERT_EQ(layer.GetMouthLevel(), mouth);
                // The anchor is the centre; put the top-left at target (100, 100).
                Place(layer, 100 - kCentreX + 40, 100 - kCentreY + 60);
                std::string miss;
                EXPECT_EQ(CountMisses(Draw({&layer}), character.Expected(e, eye, mouth), 100, 100, &miss, 3),
                          0)
                    << miss;
            }
        }
    }
}

TEST_F(BustupLayerTest, AnUnknownExpressionShowsTheBodyAloneAndBodiesAreShared) {
    const Character character;
    test::LogCapture log;
    {
        // The capital S is deliberate: names are matched by case, so this expression is not found
        // and only the body is left.
        BustupLayer plain(character.file.data(), unsigned(character.file.size()), "Smile", {1}, nullptr);
        BustupLayer smile(character.file.data(), unsigned(character.file.size()), "smile", {1}, nullptr);
        EXPECT_FALSE(plain.HasExpression());
        // One body entry for both layers, one face entry for the smile.
        const auto cache = BustupLayer::GetCacheInfo();
        ASSERT_EQ(cache.size(), 2u);
        int references = 0;
        for (const auto& entry : cache) references += entry.references;
        // Both layers hold the body and only one holds the face: 2 + 1.
        EXPECT_EQ(references, 3);
        Place(plain, 100 - kCentreX + 40, 100 - kCentreY + 60);
        // The 8-pixel tiles that the face and the expressions cover are left to them.
        Canvas body = character.body;
        // The face spans x 20 ... 60 and y 8 ... 20, which widens to tiles 16 ... 64 and 8 ... 24.
        // The base reaches down to y 38 and so to tile edge 40, over x 24 ... 56. Filling with
        // zero alpha cuts these areas out of the expected body.
        body.Fill(16, 8, 64, 24, 0, 0, 0, 0);
        body.Fill(24, 24, 56, 40, 0, 0, 0, 0);
        const std::vector<uint32_t> pixels = Draw({&plain});
        std::string miss;
        EXPECT_EQ(CountMisses(pixels, body, 100, 100, &miss), 0) << miss;
    }
    // Both layers went out of scope above, and an entry must go with its last reference.
    EXPECT_TRUE(BustupLayer::GetCacheInfo().empty());
    EXPECT_NE(log.Text().find("no expression \"Smile\""), std::string::npos);
}

// The eye states of `updates` calls.
std::vector<int> EyeStates(BustupLayer& layer, int updates, float frames = 1) {
    std::vector<int> states;
    for (int i = 0; i < updates; ++i) {
        layer.Update(frames);
        states.push_back(layer.GetEyeState());
    }
    return states;
}

TEST_F(BustupLayerTest, ABlinkTakesFourteenUpdatesWhateverTheirLength) {
    const Character character;
    for (uint64_t seed : {1u, 7u, 20240501u}) {
        SCOPED_TRACE(seed);
        // The seed is set before the layer is made, so that the first countdown already depends on
        // it.
        RunSeed::Set(seed);
        BustupLayer layer(character.file.data(), unsigned(character.file.size()), "smile", {1}, nullptr);
        // The first countdown is below 60, later ones 45 ... 344 updates.
        const std::vector<int> states = EyeStates(layer, 800, 5.0f);
        // Four updates half closed, five closed and five half closed make the 14; the final 0
        // proves that the eyes open right afterwards.
        const std::vector<int> blink = {1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 0};
        auto first = std::search(states.begin(), states.end(), blink.begin(), blink.end());
        ASSERT_NE(first, states.end());
        EXPECT_LT(first - states.begin(), 61);
        // Starts one past the first match, which would otherwise be found again. 800 updates are
        // enough: 60 + 14 + 345 + 14 is 433.
        auto second = std::search(first + 1, states.end(), blink.begin(), blink.end());
        ASSERT_NE(second, states.end());
        // The number of open updates between the blinks: the distance less the 14 of the first
        // blink. Starts at 30 and 144 give 114 - 15 + 1 = 100.
        const long openBetween = long(second - first) - long(blink.size()) + 1;
        EXPECT_GE(openBetween, 45);
        EXPECT_LE(openBetween, 345);
        // Nothing but whole blinks and open eyes: every closed stretch is five updates long, but
        // the last one, when the updates end inside it.
        for (size_t i = 0; i < states.size();) {
            size_t end = i;
            while (end < states.size() && states[end] == 2) ++end;
            if (end > i && end < states.size()) {
                EXPECT_EQ(end - i, 5u) << "closed from update " << i;
            }
            // Skips the stretch and the state that ended it; where no stretch began, this moves on
            // by one.
            i = end + 1;
        }

        RunSeed::Set(seed);
        BustupLayer again(character.file.data(), unsigned(character.file.size()), "smile", {1}, nullptr);
        EXPECT_EQ(EyeStates(again, 800, 5.0f), states) << "one seed, one sequence of blinks";
    }
}

TEST_F(BustupLayerTest, AnExpressionChangeKeepsTheBlinkAndBlinkOffLetsItFinish) {
    const Character character;
    auto layer = std::make_unique<BustupLayer>(character.file.data(), unsigned(character.file.size()),
                                               "smile", BustupLayer::Param{1}, nullptr);
    MouthListener listener;
    listener.level = 2;
    layer->SetListener(&listener);
    UpdateUntilEyes(*layer, 2);
    const int frame = layer->GetBlinkFrame();
    // The four half-closed frames 0 ... 3 come first, so closed eyes mean frame 4 or later.
    ASSERT_GE(frame, 4);

    auto angry = std::make_unique<BustupLayer>(character.file.data(), unsigned(character.file.size()),
                                               "angry", BustupLayer::Param{1}, layer.get());
    // The old layer is destroyed before the checks, so the new one must hold the blink, listener
    // and mouth level by itself.
    layer.reset();
    EXPECT_EQ(angry->GetBlinkFrame(), frame);
    EXPECT_EQ(angry->GetEyeState(), 2);
    EXPECT_EQ(angry->GetListener(), &listener);
    EXPECT_EQ(angry->GetMouthLevel(), 2);

    angry->GetProperty(Layer::PROP_BLINK)->Reset(0);
    // 500 updates outlast the longest countdown, so a blink that started in spite of the switch
    // would show up.
    const std::vector<int> states = EyeStates(*angry, 500);
    // Updates left in the running blink. With 14 blink frames and frame 4 this is 10: states 0 ...
    // 8 must not be open, and from 10 on all must be.
    const int rest = BustupLayer::kBlinkFrames - frame;
    for (int i = 0; i < rest - 1; ++i) EXPECT_NE(states[size_t(i)], 0) << i;
    for (size_t i = size_t(rest); i < states.size(); ++i) ASSERT_EQ(states[i], 0) << i;
    // -1 stands for no blink in progress.
    EXPECT_EQ(angry->GetBlinkFrame(), -1);
}

}  // namespace
}  // namespace rinto
