// Save and load reproduce the screen: the fixture story in pictures is played live along both
// routes, and a game loaded at every position it counts shows, at its first stop, the screen live
// play showed there: the front page with the message window and the choices, the back page, and
// the properties of every layer.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "DemoSceneFixture.h"
#include "StoryFixture.h"
#include "adv/StoryAutomation.h"
#include "adv/commands/MSGSET.h"
#include "adv/commands/SELECT.h"
#include "app/Application.h"
#include "layers/LayerGroup.h"
#include "layers/ScreenLayer.h"
#include "message/MessageLayer.h"
#include "message/SelectLayer.h"
#include "save/SaveData.h"

namespace rinto::test {
namespace {

constexpr int kLastPosition = 13;
// The choice is taken here; before it both routes play and save the same.
constexpr int kChoiceTaken = 7;
constexpr int kFrameWidth = 480;
constexpr int kFrameHeight = 270;
// Per colour channel; what one rounding step of blending apart leaves.
constexpr int kChannelTolerance = 3;

// What the screen shows at a stop of the story.
struct Screen {
    int position = 0;
    std::vector<uint32_t> front;  // the root group: the front page, the window and the choices
    std::vector<uint32_t> back;   // the back page drawn alone
    // Every layer's properties in a fixed order, -1e9 standing for an empty slot.
    std::vector<float> properties;
    std::vector<int> subZ;
};

// The largest channel difference and the number of pixels beyond the tolerance.
struct Difference {
    int largest = 0;
    size_t pixels = 0;
};

Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    Difference difference;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        int worst = 0;
        for (int shift : {0, 8, 16}) {
            worst = std::max(worst, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                             static_cast<int>((b[i] >> shift) & 0xFF)));
        }
        difference.largest = std::max(difference.largest, worst);
        if (worst > kChannelTolerance) ++difference.pixels;
    }
    return difference;
}

class SaveLoadTest : public DemoSceneFixture {
protected:
    void SetUp() override {
        DemoSceneFixture::SetUp();
        g_script = CompileStoryFile("layers.scn");
        ASSERT_TRUE(g_script);
        // Text shows at once and auto mode goes on at once: the stops are the same, sooner.
        g_saveData->config.textSpeed = 100;
        g_saveData->config.autoSpeed = 100;
        // The scene and the target it is drawn to take the size of the frame: a quarter of the
        // usual one is compared the same way and drawn four times sooner.
        g_frameTex = std::make_unique<RenderTexture>(kFrameWidth, kFrameHeight);
        back_ = std::make_unique<RenderTexture>(kFrameWidth, kFrameHeight);
        backDepth_ = std::make_unique<DepthStencil>(kFrameWidth, kFrameHeight);
        target_ = std::make_unique<RenderTexture>(kFrameWidth, kFrameHeight);
        depth_ = std::make_unique<DepthStencil>(kFrameWidth, kFrameHeight);
    }
    void TearDown() override {
        backDepth_.reset();
        back_.reset();
        DemoSceneFixture::TearDown();
        g_frameTex.reset();
    }

    // The story stands still at a message with all its text shown or at a choice on offer,
    // with no wipe running.
    bool AtStop() {
        if (!scene_->GetContext() || scene_->GetScreenLayer()->GetWiper()) return false;
        const MessageLayer* message = scene_->GetMessageLayer();
        if (Current<ADV::MSGSET>()) {
            return message->GetWindowAlpha() >= 1 && !message->IsTextFading() &&
                   (message->IsWaiting() || !message->IsRunning(-1));
        }
        return Current<ADV::SELECT>() && scene_->GetSelectLayer()->GetStatus() == SelectLayer::STATUS_WAITING;
    }

    Screen Capture() {
        Screen screen;
        screen.position = State().position;
        screen.front = ReadTexture(*scene_->GetRootGroup().GetTexture());
        DrawBackPage();
        screen.back = ReadTexture(*back_);
        auto add = [&screen](const Layer* layer) {
            for (int i = 0; i < Layer::PROP_COUNT; ++i)
                screen.properties.push_back(layer ? layer->GetPropertyValue(i) : -1e9f);
            screen.subZ.push_back(layer ? layer->GetSubZ() : -1);
        };
        add(scene_->GetScreenLayer());
        add(scene_->GetFrontLayer());
        add(scene_->GetBackLayer());
        add(scene_->GetMessageLayer());
        add(scene_->GetSelectLayer());
        for (int page : {LayerTargets::PAGE_FRONT, LayerTargets::PAGE_BACK}) {
            for (int slot = 0; slot < ADV::GameState::kSlots; ++slot) add(scene_->GetLayer(page, slot));
        }
        return screen;
    }

    void DrawBackPage() {
        FrameBuffer framebuffer;
        LayerGroup* back = scene_->GetBackLayer();
        back->PreRender(
            [&] {
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.GetName());
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                       back_->GetTexture(), 0);
                backDepth_->Attach();
                glViewport(0, 0, kFrameWidth, kFrameHeight);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                Layer::_targetWidth = kFrameWidth;
                Layer::_targetHeight = kFrameHeight;
            },
            [] { glBindFramebuffer(GL_FRAMEBUFFER, 0); }, Layer::RenderParam());
        ResetState();
    }

    // Plays the story with `answer` at its choice and keeps the first stop at each position, with
    // the save data as it stood then.
    void PlayLive(int answer) {
        StoryAutomation::Options automation;
        automation.answers = {answer};
        automation.autoMode = true;
        StoryAutomation::Configure(automation);
        Start(ADV::NewGameData(0));
        ASSERT_TRUE(RunUntil(
            [&] {
                if (AtStop() && !live_.count(State().position)) {
                    live_[State().position] = Capture();
                    saves_[State().position] = *g_saveData;
                }
                return live_.count(kLastPosition) > 0;
            },
            20000));
        played_ = Context()->GetLiveGameData();
        scene_.reset();
        StoryAutomation::Reset();
    }

    // Loads the game played live at `position` and compares its first stop with live play's.
    void LoadAndCompare(unsigned position) {
        auto stop = live_.lower_bound(static_cast<int>(position));
        ASSERT_NE(stop, live_.end());
        *g_saveData = saves_[stop->first];
        GameData data = played_;
        data.position = position;
        Start(data);
        ASSERT_TRUE(RunUntil([&] { return AtStop(); }, 3000));
        const Screen loaded = Capture();
        const Screen& live = stop->second;
        ASSERT_EQ(loaded.position, live.position) << "the load stops where live play stopped next";
        for (const auto& [name, a, b] : {std::tuple{"front", &live.front, &loaded.front},
                                         std::tuple{"back", &live.back, &loaded.back}}) {
            const Difference difference = Compare(*a, *b);
            EXPECT_EQ(difference.pixels, 0u) << name << " page: largest difference " << difference.largest;
        }
        ASSERT_EQ(loaded.properties.size(), live.properties.size());
        for (size_t i = 0; i < live.properties.size(); ++i) {
            EXPECT_NEAR(loaded.properties[i], live.properties[i], 0.01f)
                << "layer " << i / Layer::PROP_COUNT << " property " << i % Layer::PROP_COUNT;
        }
        EXPECT_EQ(loaded.subZ, live.subZ);
        scene_.reset();
    }

    std::map<int, Screen> live_;
    std::map<int, SaveData> saves_;
    GameData played_;
    std::unique_ptr<RenderTexture> back_;
    std::unique_ptr<DepthStencil> backDepth_;
};

// Each route is a run of its own: they take a while.
class SaveLoadRouteTest : public SaveLoadTest, public ::testing::WithParamInterface<int> {};

TEST_P(SaveLoadRouteTest, LoadingAtEveryCountedPositionShowsWhatLivePlayShowed) {
    PlayLive(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    // Stops at a message, at the choice on offer, and in the event.
    for (const int position : {2, 3, 4, 5, 6, 8, 9, 10, 13}) EXPECT_TRUE(live_.count(position)) << position;
    // The second route loads only where it differs from the first.
    const unsigned first = GetParam() == 0 ? 1 : kChoiceTaken;
    for (unsigned position = first; position <= kLastPosition; ++position) {
        SCOPED_TRACE("loaded at " + std::to_string(position));
        LoadAndCompare(position);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveLoadRouteTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace rinto::test
