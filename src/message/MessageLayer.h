// The message window: the layer that shows the story text. The window sprite at the bottom of the
// screen with its name plate, the speaker's name, the body appearing character by character, the
// click-wait icon and the message's voice.
//
// A message is laid out once, at Start, by the nested Layouter. Its characters then play against
// the layer's clock: each fades in from its start time, while the layer walks the message's
// blocks (waits, sections, synchronisation points, voices, voice marks) in time order and stops
// where a block asks it to. Drawing uses a 1920 x 1080 canvas, origin at the top left, mapped onto
// the layer space after the layer's own transform. Update takes frames of 1/60 s; the clock and
// every block time are seconds.
//
// Reads g_sysFont, g_msgTex and g_saveData; a missing atlas draws no window (logged once) and a
// missing font shows no text. Everything here is for the GL thread.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/Types.h"
#include "graphics/FontTexture.h"
#include "graphics/Mover.h"
#include "layers/Layer.h"
#include "message/DefaultPronouner.h"
#include "message/GlyphBatches.h"
#include "message/GlyphVertexBuffer.h"

namespace rinto {

class Matrix;
class VoicePlayer;

class MessageLayer : public Layer {
public:
    enum LAYOUT {
        LAYOUT_WINDOW0 = 0,   // window at the bottom with a name plate, frame style 0
        LAYOUT_WINDOW1 = 1,   // the same with frame style 1
        LAYOUT_NOWINDOW = 2,  // text without window, at 35 % of the free height
        LAYOUT_TOP = 3,       // text without window from the top of the screen
    };

    // Bits of Option::mode.
    enum : int {
        MODE_READ = 1,       // read before: drawn in the read colour when the player wants it
        MODE_AUTO_PLAY = 2,  // plays by itself: waits pass without a tap, taps are ignored
    };

    // Bits of GetStatus().
    enum : int {
        STATUS_RUNNING = 1,  // blocks remain
        STATUS_OPENING = 2,  // the window is still fading in
        STATUS_CLOSING = 4,  // a window is closing or fading out
    };

    struct Option {
        int mode = 0;
        LAYOUT layout = LAYOUT_WINDOW0;
        int align = 0;  // MessageTextLayouter::Config::align
        int id = -1;    // read-flag number reported through Completion; -1 none
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        // The player passed the last wait of a message (tap, auto mode, slow skip or skip), with
        // the message's Option::id. Called from Update, Click or Skip on the GL thread.
        virtual void Completion(MessageLayer* layer, int id) = 0;
    };

    // One displayed character.
    struct Char {
        float time = 0.0f;  // seconds: when it starts to fade in
        int line = 0;
        bool ruby = false;
        float x = 0.0f;  // left edge, from the text origin
        float y = 0.0f;  // baseline, from the top of the text block
        float advance = 0.0f;
        float height = 0.0f;
        float scaleX = 0.0f;  // font pixels to canvas pixels
        float scale = 0.0f;
        u32 color = 0;          // the markup's colour; carried, the window draws its own colours
        float fadeRate = 1.0f;  // alpha added per frame
        float alpha = 0.0f;
        int blockIndex = 0;  // blocks that precede it: it shows once the walk has reached them
        int firstVertex = 0;
        float dists[8][2] = {};  // outline samples on a circle of 2 canvas pixels, in texture units
        FontTexture::GlyphRef glyph;
    };

    struct Line {
        float top = 0.0f;
        float baseline = 0.0f;
        float height = 0.0f;
        float rubyHeight = 0.0f;
    };

    enum BLOCK { BLOCK_WAIT, BLOCK_SECTION, BLOCK_SYNC, BLOCK_VOICE, BLOCK_VOICESYNC };

    class Block {
    public:
        virtual ~Block() = default;
        const BLOCK type;
        float time = 0.0f;  // seconds from the start of the message

    protected:
        explicit Block(BLOCK blockType) : type(blockType) {}
    };

    class Wait : public Block {
    public:
        Wait() : Block(BLOCK_WAIT) {}
        float autoWait = 0.0f;  // seconds at auto speed 0: 0.05 per body character since the previous wait
        bool last = false;      // the wait that ends the message
        bool event = false;     // the message was marked `@e`: holds only while the voice plays
    };

    class Section : public Block {
    public:
        Section() : Block(BLOCK_SECTION) {}
        int number = 0;
    };

    class Sync : public Block {
    public:
        Sync() : Block(BLOCK_SYNC) {}
        int number = 0;  // holds until Signal() was called more often than this
    };

    class Voice : public Block {
    public:
        Voice() : Block(BLOCK_VOICE) {}
        std::string name;  // UTF-8
        float volume = 1.0f;
        bool lipSync = true;
        float syncEnd = std::numeric_limits<float>::infinity();  // seconds into the voice
    };

    class VoiceSync : public Block {
    public:
        VoiceSync() : Block(BLOCK_VOICESYNC) {}
        float position = 0.0f;  // seconds into the voice
        float length = std::numeric_limits<float>::infinity();
    };

    // A window being drawn; the previous layout's window fades out under a new one.
    struct Window {
        int layout = 0;
        float alpha = 0.0f;
    };

    // The window's layouter: the first paragraph of a message is the speaker's name.
    class Layouter;

    static constexpr float kCanvasWidth = 1920.0f;
    static constexpr float kCanvasHeight = 1080.0f;
    static constexpr float kTextWidth = 1520.0f;
    static constexpr float kFontSize = 52.0f;
    // The window's own text colours; the markup's `@c` does not change them.
    static constexpr u32 kTextColor = 0xFF4D2209;
    static constexpr u32 kReadColor = 0xFF0F1E69;
    static constexpr u32 kOutlineColor = 0xFFFFF5D1;
    static constexpr u32 kNameOutlineColor = 0xFFF4CCC3;

    MessageLayer();
    ~MessageLayer() override;

    // Not owned; null for none.
    void SetListener(Listener* listener) { listener_ = listener; }
    Listener* GetListener() const { return listener_; }

    // Layout 0, closed at once, no text, unsuspended, no requests, no old windows.
    void Reset();
    // Drops the text and its vertex buffers; the window stays as it is.
    void Clear();
    // Shows a new message (UTF-8 markup). Without `animate` (the scene is skipping) the window is
    // fully shown at once; otherwise it fades in first.
    void Start(const std::string& text, const Option& option, bool animate);
    void Close(bool animate);
    // A tap. True when the layer used it: the first tap completes the text up to the next block,
    // the next one ends the wait. A tap while the window opens is used and does nothing.
    bool Click();
    // Completes the message at once, passing every block up to a synchronisation point that has
    // not been signalled.
    void Skip() override;
    // Requests for the next Update only.
    void AutoPlay() { autoRequest_ = true; }
    void SlowSkip() { slowSkipRequest_ = true; }
    // One MSGSIGNAL: releases the next `@y`.
    void Signal() { ++signals_; }
    // Fades the whole layer out over 10 frames and freezes it; false fades it back in.
    void Suspend(bool suspended);
    // Suspended, or the visibility still below 1.
    bool IsSuspending() const;

    int GetStatus() const;
    bool IsShowing() const { return open_ || windowAlpha_ > 0.0f; }
    // False once every block has passed; otherwise true for a negative `section` or when the
    // message has not gone past `section` yet.
    bool IsRunning(int section) const;
    // Some character that may show already is still below full alpha.
    bool IsTextFading() const;
    // Waiting at a wait for a tap (or for the auto-mode delay); the click-wait icon shows.
    bool IsWaiting() const { return waitState_ >= 0; }

    // Plays `voice` from `start` for (end - start) seconds; `end` may be infinity. Nothing when
    // voices are disabled for this message or the voice volume is 0.
    void PlayVoice(const Voice* voice, float start, float end);
    void StopVoice();
    bool IsVoicePlaying() const;
    // Milliseconds into the playing voice; false when none plays.
    bool GetVoiceTime(unsigned long long& ms) const;
    // Stops the voice and keeps voices off until the next Start (a loaded game's first message).
    void DisableVoice();
    // The lip-sync level (0 closed ... 2 open) of bust-up `bustup` (0-31) for the playing voice.
    int GetMouth(int bustup) const;

    void Update(float frames) override;
    // The windows, the name and the body each take their own order.
    int GetUsingOrders() const override { return 3; }
    void Render(const RenderParam& parent, int order, bool opaquePass) override;
    // The window is never copied.
    std::unique_ptr<Layer> Clone() const override { return nullptr; }

    // State, for the scene's debug overlay, the previewer and the tests.
    const Option& GetOption() const { return option_; }
    const std::vector<Char>& GetChars() const { return chars_; }
    const std::vector<Char>& GetNameChars() const { return nameChars_; }
    const std::vector<Line>& GetLines() const { return lines_; }
    const std::vector<std::unique_ptr<Block>>& GetBlocks() const { return blocks_; }
    int GetBlockIndex() const { return blockIndex_; }
    float GetClock() const { return clock_; }
    int GetSection() const { return section_; }
    float GetWindowAlpha() const { return windowAlpha_; }
    float GetVisibility() const { return visibility_; }
    float GetNamePlate() const { return namePlate_.GetCurrentPos(); }
    const std::vector<Window>& GetOldWindows() const { return oldWindows_; }
    bool HasName() const { return hasName_; }
    float GetNameWidth() const { return nameWidth_; }
    float GetTextWidth() const { return width_; }
    float GetTextHeight() const { return height_; }
    // Where the click-wait icon stands: the right edge and bottom of the last shown character.
    float GetLastRight() const { return lastRight_; }
    float GetLastBottom() const { return lastBottom_; }
    // The top of the body text on the canvas for the current layout and window alpha.
    float GetTextTop() const;

private:
    enum WAITSTATE { WAIT_NONE = -1, WAIT_BLOCK = 0, WAIT_LAST = 1 };

    void CreateText(const std::string& text);
    // The quads of one list of characters and their draw batches.
    struct TextBuffer {
        GlyphVertexBuffer vertices;
        GlyphBatches batches;
        explicit operator bool() const { return static_cast<bool>(vertices); }
        void Destroy() {
            vertices.Destroy();
            batches.Clear();
        }
    };

    void BuildVertices(const std::vector<Char>& chars, TextBuffer& buffer);
    void DeleteText();
    void Notify(bool last);
    void EndWait();
    void UpdateWait(float frames, bool autoRequest, bool& walk);
    void WalkBlocks(bool slowSkip);
    void RevealChars(float frames);
    void RenderWindow(const Matrix& canvas, const Window& window) const;
    void RenderChars(const Matrix& canvas, const std::vector<Char>& chars, TextBuffer& buffer, float x,
                     float y, bool name);
    void RenderIcon(const Matrix& canvas, float textTop) const;
    // False when the band covers nothing of the target.
    bool MarkTextRect(const Matrix& canvas, float top, float height) const;
    float AutoSpeed() const;

    Listener* listener_ = nullptr;
    std::unique_ptr<VoicePlayer> voice_;
    bool open_ = false;
    float windowAlpha_ = 0.0f;
    bool suspended_ = false;
    float visibility_ = 1.0f;
    bool autoRequest_ = false;
    bool slowSkipRequest_ = false;
    int blockIndex_ = 0;
    float clock_ = 0.0f;
    WAITSTATE waitState_ = WAIT_NONE;
    float autoWaitLeft_ = 0.0f;
    float afterVoiceDelay_ = 0.0f;
    bool voicePlaying_ = false;
    bool voiceDisabled_ = false;
    int section_ = 0;
    int signals_ = 0;
    float iconFrames_ = 0.0f;
    float lastRight_ = 0.0f;
    float lastBottom_ = 0.0f;
    int voiceBlock_ = -1;
    Option option_;
    std::vector<Char> nameChars_;
    std::vector<Char> chars_;
    std::vector<Line> lines_;
    std::vector<std::unique_ptr<Block>> blocks_;
    float nameWidth_ = 0.0f;
    float width_ = 0.0f;
    float height_ = 0.0f;
    bool hasName_ = false;
    Mover namePlate_;
    TextBuffer bodyBuffer_;
    TextBuffer nameBuffer_;
    std::vector<Window> oldWindows_;
    DefaultPronouner pronouner_;
    bool fontMissingLogged_ = false;
    mutable bool atlasMissingLogged_ = false;
};

}  // namespace rinto
