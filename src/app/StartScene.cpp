/*
 * Shows a first screen that exercises loading, text, drawing, touch and sound together. The
 * constructor queues tasks that load the shared system atlas, font and sound and drive a pulsing
 * bar. Each Update runs the pool, reads the pad's first touch into a marker, builds the greeting
 * once the font has arrived and prints status lines to the debug overlay. Render then draws from
 * the state that Update left behind, with the pool's tasks on top.
 */
#include "app/StartScene.h"

#include <cmath>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/DebugInfo.h"
#include "app/HostScene.h"
#include "app/Pad.h"
#include "app/PlatformServices.h"
#include "app/SystemAtlasLoader.h"
#include "app/TaskPool.h"
#include "app/UpdateTask.h"
#include "base/Buffer.h"
#include "base/Matrix.h"
#include "graphics/Font.h"
#include "graphics/Primitive.h"
#include "graphics/Shaders.h"
#include "graphics/Text.h"
#include "host/FrameStats.h"
#include "sound/SystemSound.h"
#include "storage/AsyncFileReader.h"

namespace rinto {
namespace {

constexpr float kScreenWidth = 1920;
constexpr float kScreenHeight = 1080;
// By Pad::STATE.
const char* const kStateNames[] = {"NONE", "BEGAN", "HELD", "RELEASED", "CANCELLED"};
const char* const kGreeting = "@bりんと.@<凛音@>へようこそ。@rタップすると@c955.桜@c.が舞います。";

class StartScene : public Scene {
public:
    StartScene() : version_(GetAppVersion()) {
        // The touch effect draws from the system atlas.
        pool_.AddTask(std::make_unique<SystemAtlasLoader>());
        // The atlas loader has mounted the first archives; the system font is in them.
        if (!g_sysFont) {
            pool_.AddTask(CreateAsyncFileReader(
                [](Buffer& file) {
                    // The read finishes later, so the global is tested again here: a font set in
                    // the meantime is kept. An empty file, or data that Font does not accept,
                    // leaves it unset and the greeting is then not built.
                    if (file.size == 0 || g_sysFont) return;
                    auto font = std::make_unique<Font>(file.data, file.size);
                    if (*font) g_sysFont = std::move(font);
                },
                "/matisse.fnt", false));
        }
        if (!g_sysSound) {
            pool_.AddTask(CreateAsyncFileReader(
                [](Buffer& file) {
                    if (file.size > 0 && !g_sysSound)
                        g_sysSound = std::make_unique<SystemSound>(file.data, file.size);
                },
                "/sysse.bin", false));
        }
        // The pulse is a task like any other, so the pool's frame runs from the first scene on.
        pool_.AddTask(std::make_unique<UpdateTask>(
            [this](float frames) {
                // One cycle takes 120 frames, or two seconds; fmod keeps the phase below 1 and
                // carries the remainder over, so 0.99 plus 2 frames becomes about 0.007.
                pulse_ = std::fmod(pulse_ + frames / 120.0f, 1.0f);
                return true;
            },
            false));
    }

    void Update(float frames) override {
        pool_.Prepare();
        const bool input = pool_.UI(true);
        pool_.Update(frames);
        ++frameCount_;
        // When the pool withholds input, ReadTouch is skipped altogether, so the marker also stops
        // fading and keeps its place until input returns.
        if (input) ReadTouch(frames);
        // The font arrives some frames after the scene starts, so this is tested every frame and
        // the text is set up only while greeting_ is still empty.
        if (g_sysFont && !greeting_) {
            Text::Attribute attribute;
            attribute.fontSize = 52;
            attribute.width = 1400;
            attribute.border = 1;
            greeting_.SetText(g_sysFont.get(), kGreeting, attribute);
            greeting_.SetBorderColor(Color(0.05f, 0.07f, 0.15f, 1));
            greeting_.SetTextColor(Color(1, 1, 1, 1), Color(0.8f, 0.85f, 1, 1));
            greeting_.SetLocation(Point(kScreenWidth / 2, 720));
            greeting_.SetAnchorPoint(Point(0.5f, 0.5f));
        }
        Print();
    }

    void Render() override {
        // Top is 0 and bottom is 1080, so y runs down as it does in the pad's touch positions,
        // which can be drawn without conversion.
        Shaders::SetShaderAndWVP(Shaders::SHADER_FILL,
                                 Matrix::OrthoOffCenter(0, kScreenWidth, kScreenHeight, 0, -1, 1));
        Primitive background;
        background.SetXYXY(0, 0, kScreenWidth, kScreenHeight);
        background.vertices[0].color = background.vertices[1].color = 0xFF1C2A4A;
        background.vertices[2].color = background.vertices[3].color = 0xFF080C18;
        // Opaque and covering the whole screen, so it has to be drawn before everything else.
        background.DrawTile(Shaders::BLEND_OPAQUE);

        // Corner marks tell at a glance that the frame is upright and not cropped.
        Tile(0, 0, 96, 96, 0xFFE04040);
        Tile(kScreenWidth - 96, 0, kScreenWidth, 96, 0xFF40C040);
        Tile(0, kScreenHeight - 96, 96, kScreenHeight, 0xFF4060E0);
        Tile(kScreenWidth - 96, kScreenHeight - 96, kScreenWidth, kScreenHeight, 0xFFE0E040);

        // The sine is moved into 0 to 1: phase 0 gives a width of 600, 0.25 the full 1200 and 0.75
        // nothing.
        const float barWidth = 1200 * (0.5f + 0.5f * std::sin(pulse_ * 6.2831853f));
        Tile(360, 960, 1560, 976, 0xFF303848);
        Tile(360, 960, 360 + barWidth, 976, 0xFF8090C0);

        if (markerAlpha_ > 0) {
            // The opacity becomes the top byte of the colour: 0.5 gives 127, or 0x7F000000. It
            // must stay within 0 to 1, or the shift would lose bits.
            const uint32_t alpha = static_cast<uint32_t>(markerAlpha_ * 255.0f) << 24;
            const float half = markerDown_ ? 56 : 40;
            Tile(markerX_ - half, markerY_ - half, markerX_ + half, markerY_ + half,
                 alpha | (markerRgb_ & 0xFFFFFF), Shaders::BLEND_ALPHA);
        }
        if (greeting_) greeting_.Render(Size(kScreenWidth, kScreenHeight));
        pool_.Render();
    }

private:
    static void Tile(float left, float top, float right, float bottom, uint32_t argb,
                     Shaders::BLENDFUNC blend = Shaders::BLEND_OPAQUE) {
        Primitive tile;
        tile.SetXYXY(left, top, right, bottom);
        tile.SetColor(argb);
        tile.DrawTile(blend);
    }

    void ReadTouch(float frames) {
        const Pad::TouchData touch = Pad::GetTouchDataByIndex(0);
        state_ = touch.state;
        // The pad reports STATE_BEGAN for one host frame and STATE_HELD after it, so a long press
        // counts as one tap and plays one sound.
        if (touch.state == Pad::STATE_BEGAN) {
            ++taps_;
            PlaySysSound("Select", 1.0f);
        }
        // A missing touch comes back with position 0, 0; copying that would throw the fading
        // marker into the corner. A released or cancelled record still carries the last position.
        if (touch.state != Pad::STATE_NONE) {
            markerX_ = static_cast<float>(touch.x);
            markerY_ = static_cast<float>(touch.y);
        }
        markerDown_ = touch.state == Pad::STATE_BEGAN || touch.state == Pad::STATE_HELD;
        if (markerDown_) {
            markerAlpha_ = 1;
            markerRgb_ = 0x40E080;
        } else if (taps_ > 0) {
            // The colour is chosen in the frame the touch ends and then left alone, so a cancelled
            // touch stays red through the whole fade.
            if (touch.state != Pad::STATE_NONE)
                markerRgb_ = touch.state == Pad::STATE_CANCELLED ? 0xE04040 : 0xFFFFFF;
            // Fades from 1 to 0 in 45 frames, three quarters of a second, and stops at 0.
            markerAlpha_ = std::max(0.0f, markerAlpha_ - frames / 45.0f);
        }
    }

    void Print() const {
        DebugInfo* overlay = g_debugInfo.get();
        if (!overlay) return;
        overlay->PrintC(4, 4, 0xFFD080, "RINTO");
        overlay->PrintF(4, 6, "VERSION %s", version_.c_str());
        overlay->PrintF(4, 7, "FRAME %ld", frameCount_);
        if (const HostScene* host = HostScene::_instance) {
            overlay->PrintF(4, 8, "TIME %.2f S", host->elapsedSeconds);
            overlay->PrintF(4, 9, "DISPLAY %u X %u  LEVEL %d  SCALE %.1f", host->displayWidth,
                            host->displayHeight, host->resolutionLevel, host->resolutionScale);
        }
        // state_ indexes kStateNames directly, so the names must keep the order and number of the
        // Pad::STATE values.
        overlay->PrintCF(4, 11, markerDown_ ? 0x40E080 : 0xFFFFFF, "TOUCH %s %d, %d  TAPS %d",
                         kStateNames[state_], static_cast<int>(markerX_), static_cast<int>(markerY_), taps_);
        const Pad::KeyData keys = Pad::GetKeyData();
        // Five hex digits cover the 20 key bits; KEY_DECIDE alone, bit 6, prints as 00040.
        overlay->PrintF(4, 12, "KEYS %05X  WHEEL %+d", keys.bits[Pad::KEYS_HELD], Pad::GetWheelDelta());
        const host::FrameCounts counts = host::FrameStats::Last();
        overlay->PrintF(4, 13, "DRAWS %u  VERTICES %u", counts.drawCalls, counts.vertices);
        overlay->PrintC(4, 15, 0x8090C0, "TAP OR DRAG ANYWHERE");
    }

    TaskPool pool_;
    Text greeting_;
    std::string version_;
    // Counts updates, whatever time each one covered.
    long frameCount_ = 0;
    // Phase of the bar's pulse, from 0 up to but not including 1.
    float pulse_ = 0;
    int state_ = Pad::STATE_NONE;
    int taps_ = 0;
    float markerX_ = 0;
    float markerY_ = 0;
    float markerAlpha_ = 0;
    // Colour without alpha; Render adds the alpha from markerAlpha_.
    uint32_t markerRgb_ = 0xFFFFFF;
    bool markerDown_ = false;
};

}  // namespace

SceneFactory CreateStartScene() {
    // The scene is built when the factory is called, not here, so its loading tasks are queued
    // only after the previous scene has been deleted.
    return [] { return new StartScene(); };
}

}  // namespace rinto
