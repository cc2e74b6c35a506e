/*
 * Turns a replayed story state into a small still picture. BuildState runs the replay and returns
 * a record that owns all its data, so it can pass between threads. Start copies that record and
 * creates one loader per layer, and repeated IsLoading calls then place the layers, draw once and
 * report ready. GetTexture and TakeTexture drive the same steps, and Cancel drops everything from
 * any stage.
 */
#include "ui/ThumbMaker.h"

#include <cmath>
#include <utility>

#include "adv/StoryFlags.h"
#include "adv/commands/LAYERLOAD.h"
#include "app/Application.h"
#include "graphics/RenderTexture.h"
#include "layers/AnimationLayer.h"
#include "layers/LayerGroup.h"
#include "layers/LayerLoader.h"
#include "layers/ScreenLayer.h"
#include "script/Script.h"
#include "ui/StateBuilder.h"

namespace rinto {
namespace {

// Movies play only in the story; a thumbnail shows what is under them.
constexpr int kMovieType = 6;

void ResetProperties(Layer* layer, const int (&values)[ThumbMaker::kProperties]) {
    if (!layer) return;
    for (int i = 0; i < ThumbMaker::kProperties; ++i)
        layer->GetProperty(i)->Reset(static_cast<float>(values[i]));
}

// Rounds up so that a part of a pixel is never cut off: a display 1280 wide gives 1280 / 1920 *
// 334 = 222.7, so 223.
unsigned Scaled(unsigned display, float design, float logical) {
    return static_cast<unsigned>(std::ceil(static_cast<float>(display) / design * logical));
}

}  // namespace

std::unique_ptr<ThumbMaker::State> ThumbMaker::BuildState(const GameData& data, const Script* script,
                                                          std::shared_ptr<const StoryFlags> flags,
                                                          const std::atomic<bool>& abort) {
    StateBuilder builder(data, script, std::move(flags), abort);
    builder.Run();
    return builder.GetState();
}

std::unique_ptr<ThumbMaker::State> ThumbMaker::BuildState(const GameData& data) {
    // This flag is never set, so only the replay's own limits can cut it short. A local is enough,
    // as the builder that refers to it is gone before the return.
    const std::atomic<bool> never{false};
    return BuildState(data, g_script.get(), StoryFlags::Copy(), never);
}

unsigned ThumbMaker::PixelWidth() {
    // Before there is a frame texture a 960 x 540 display is assumed, which gives thumbnails of
    // 167 x 94.
    return Scaled(g_frameTex ? g_frameTex->GetWidth() : 960, 1920, kLogicalWidth);
}

unsigned ThumbMaker::PixelHeight() {
    return Scaled(g_frameTex ? g_frameTex->GetHeight() : 540, 1080, kLogicalHeight);
}

ThumbMaker::ThumbMaker(unsigned width, unsigned height)
    : screen_(std::make_unique<ScreenLayer>(width, height)) {}

ThumbMaker::~ThumbMaker() = default;

void ThumbMaker::Start(const std::unique_ptr<State>& state, const Script* script) {
    // Comes before the null test, so a null state still drops the old loaders and picture.
    Cancel();
    if (!state) return;
    if (!script) script = g_script.get();
    // Copied because IsLoading reads the entries over later frames, when the caller's state may be
    // gone.
    shown_ = *state;
    for (int i = 0; i < shown_.layerCount; ++i) {
        const State::Entry& entry = shown_.layers[i];
        // A skipped entry keeps a null loader, which IsLoading passes over, so its slot stays
        // empty and the others keep their numbers.
        if (entry.type < 0 || entry.type == kMovieType) continue;
        loaders_[i] = ADV::LAYERLOAD::CreateLoader(script, entry.type, entry.params);
    }
    ResetProperties(screen_.get(), shown_.screenProperties);
    ResetProperties(screen_->GetFrontLayer(), shown_.frontProperties);
    state_ = STATE_LOADING;
}

void ThumbMaker::Cancel() {
    state_ = STATE_IDLE;
    drawn_ = false;
    for (auto& loader : loaders_) loader.reset();
    screen_->Clear();
}

bool ThumbMaker::IsLoading() {
    if (state_ != STATE_LOADING) return false;
    // The GL thread's work is spread over frames: one layer made per call, the picture drawn in
    // a call of its own, and ready only in the call after, when the drawing has had a frame.
    if (drawn_) {
        state_ = STATE_READY;
        return false;
    }
    LayerGroup* front = screen_->GetFrontLayer();
    bool waiting = false;
    bool made = false;
    for (int i = 0; i < kLayers; ++i) {
        std::unique_ptr<LayerLoader>& loader = loaders_[i];
        if (!loader) continue;
        // Once a layer has been made in this call, the remaining loaders wait for the next one
        // even if their files are here. Two layers already loaded take four calls: one each to
        // place them, one to draw and one to become ready.
        if (made || loader->IsLoading()) {
            waiting = true;
            continue;
        }
        // A file that could not be had gives no layer: the rest of the picture still shows.
        std::unique_ptr<Layer> layer = loader->CreateLayer(nullptr);
        loader.reset();
        made = true;
        if (!layer) continue;
        const State::Entry& entry = shown_.layers[i];
        // The saved values are set before the layer joins the picture, because it is drawn only
        // once and nothing here updates it later. An animation is set to done for the same reason.
        ResetProperties(layer.get(), entry.properties);
        layer->SetSubZ(entry.layerId);
        if (auto* animation = dynamic_cast<AnimationLayer*>(layer.get())) animation->SetDone();
        front->SetLayer(i, std::move(layer));
    }
    // Also returns after making the last layer, so creating a layer and drawing the picture never
    // share a call.
    if (waiting || made) return true;
    screen_->PreRender(Layer::RenderParam());
    drawn_ = true;
    return true;
}

RenderTexture* ThumbMaker::GetTexture() {
    // This poll moves the work on by one step. Calling both IsLoading and GetTexture in a frame
    // takes two steps and can skip the frame left for the drawing.
    IsLoading();
    return state_ == STATE_READY ? screen_->GetTexture() : nullptr;
}

std::unique_ptr<RenderTexture> ThumbMaker::TakeTexture() {
    RenderTexture* texture = GetTexture();
    if (!texture) return nullptr;
    // The copy must come first: Cancel clears the screen layer that owns the texture.
    std::unique_ptr<RenderTexture> copy = texture->Clone();
    Cancel();
    return copy;
}

}  // namespace rinto
