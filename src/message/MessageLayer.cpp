/*
 * Shows one message at a time: lays out its text, reveals it against a clock, plays its voices,
 * waits for taps or auto mode, and draws window, name plate, icon and characters. Start splits the
 * layouter's commands into characters and blocks. blockIndex_ and clock_ are the position in both:
 * a character is due once the walk has reached its block index and the clock its time. Update
 * moves that position through UpdateWait, WalkBlocks and RevealChars, in that order, and Click and
 * Skip push it on from outside. Render draws from this state and advances none of it.
 */
#include "message/MessageLayer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/Matrix.h"
#include "base/Rect.h"
#include "base/Vector3.h"
#include "graphics/Font.h"
#include "graphics/Primitive.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "host/FrameStats.h"
#include "host/Log.h"
#include "message/MessageLayerLayouter.h"
#include "message/MessageTextParser.h"
#include "save/SaveData.h"
#include "sound/VoicePlayer.h"

namespace rinto {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kFadePerFrame = 0.1f;       // window, old windows and visibility: 10 frames
constexpr float kNamePlatePerFrame = 0.2f;  // the name plate grows and shrinks over 5 frames
constexpr float kAutoWaitPerChar = 0.05f;   // seconds of auto wait per body character
constexpr float kAfterVoiceSeconds = 0.5f;  // auto mode lets a voice ring out this long
constexpr float kOutlinePixels = 2.0f;
constexpr float kRiseCanvasPixels = 100.0f;  // the window rises this far while it fades in
constexpr float kWindowTop = 784.0f;
constexpr float kNameLeft = 60.0f;
constexpr float kNameTop = 720.0f;
constexpr float kTextLeft = 200.0f;
constexpr float kWindowTextTop = 800.0f;
constexpr float kWindowTextHeight = 280.0f;
constexpr float kTopTextTop = 70.0f;
constexpr float kTopTextHeight = 980.0f;
constexpr int kDefaultTextSpeed = 50;  // without save data
constexpr int kIconFrameFrames = 8;
constexpr int kIconSequence[4] = {0, 1, 2, 1};

constexpr unsigned kMoverDecelRate = Mover::FLAG_RATE | 2 | Mover::FLAG_INTERRUPT;
constexpr unsigned kMoverAccelRate = Mover::FLAG_RATE | 1 | Mover::FLAG_INTERRUPT;

// The sprites of "/msgtex.txa" and the parts of them drawn, as (x, y, width, height) of their
// pictures: the frames are drawn as bands so that the window's middle stays clear.
struct Band {
    float x, y, width, height;
};
constexpr float kWindowWidth = 1920.0f;
constexpr float kWindowHeight = 296.0f;
constexpr Band kWindowFrameBands[] = {
    {0, 0, 96, 296}, {96, 270, 800, 26}, {896, 240, 128, 56}, {1024, 270, 800, 26}, {1824, 0, 96, 296}};
constexpr float kNameFrameWidth = 456.0f;
constexpr float kNameFrameHeight = 168.0f;
constexpr float kNamePlateRaise = 96.0f;
constexpr Band kNameFrameBands[] = {{0, 0, 80, 96}, {0, 96, 408, 16}, {0, 112, 136, 56}};
constexpr float kNamePlateBottom = 16.0f;
// The plate is drawn from -96 to 16, which is 112 of the frame picture's 168 units, and 112 / 168
// is this share.
constexpr float kNamePlateV = 0.6666667f;  // the plate's picture holds the frame's height
constexpr float kIconLeft = 0.0f, kIconTop = -105.0f, kIconRight = 56.0f, kIconBottom = -41.0f;

// The defaults are static because a reference is returned; without save data each option reads as
// its default.
const ConfigData& Config() {
    static const ConfigData defaults;
    return g_saveData ? g_saveData->config : defaults;
}

u32 WithAlpha(u32 rgb, float alpha) {
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    return (static_cast<u32>(std::lround(a * 255.0f)) << 24) | (rgb & 0xFFFFFF);
}

// The word is ARGB but the uniform is RGBA: 0x80FF0000 goes up as (1, 0, 0, 0.502).
void SetUniformColor(int location, u32 argb) {
    glUniform4f(location, static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f,
                static_cast<float>(argb >> 24) / 255.0f);
}

bool HasNameLine(int layout) {
    return layout == MessageLayer::LAYOUT_WINDOW0 || layout == MessageLayer::LAYOUT_WINDOW1;
}

// Draws `band` of the bound sprite, whose picture is `pictureWidth` x `pictureHeight`, at the
// band's own position shifted up by `raise`.
void DrawBand(const Band& band, float pictureWidth, float pictureHeight, float raise, u32 color) {
    Primitive quad;
    quad.SetXYXY(band.x, band.y - raise, band.x + band.width, band.y + band.height - raise);
    // The texture coordinates come from the unshifted position, so `raise` moves the band on the
    // screen without changing the part of the picture it shows.
    quad.SetUVUV(band.x / pictureWidth, band.y / pictureHeight, (band.x + band.width) / pictureWidth,
                 (band.y + band.height) / pictureHeight);
    quad.SetColor(color);
    quad.DrawSprite(Shaders::BLEND_ALPHA);
}

// A laid-out character as the window shows it: the `index`th of its list, after `blockIndex`
// blocks. The name is laid out to show at once, so it starts shown.
MessageLayer::Char MakeChar(const MessageTextLayouter::Char& c, const Font* font, bool name, int blockIndex,
                            int index) {
    MessageLayer::Char ch;
    ch.time = c.time;
    ch.line = c.line;
    ch.ruby = c.ruby != 0;
    ch.x = c.x;
    ch.y = c.y;
    ch.advance = c.advance;
    ch.height = c.height;
    ch.scaleX = c.scaleX;
    ch.scale = c.scale;
    ch.color = c.color;
    // Seconds of fade become alpha per frame at 60 frames a second: 0.2 s gives 0.083, full after
    // 12 frames. Without a fade the rate of 1 shows the character within one frame.
    ch.fadeRate = c.fade > 0.0f ? 1.0f / c.fade / 60.0f : 1.0f;
    ch.alpha = name ? 1.0f : 0.0f;
    ch.blockIndex = blockIndex;
    // Name and body have separate vertex buffers, so `index` counts within the character's own
    // list.
    ch.firstVertex = 4 * index;
    // A character without a glyph stays in the list, because timing and vertex numbering count it;
    // drawing passes over it.
    if (font && ch.glyph.Create(font, c.code)) {
        GlyphVertexBuffer::OutlineSamples(*ch.glyph.Get(), ch.scaleX, ch.scale, kOutlinePixels,
                                          &ch.dists[0][0]);
    }
    return ch;
}

// The layouter reports marks in milliseconds, with a value below 1 for "none".
float MarkSeconds(int ms) {
    // 1500 gives 1.5 and 0 gives infinity, which later arithmetic on an open end leaves infinite.
    return ms < 1 ? kInfinity : static_cast<float>(ms) * 0.001f;
}

template <class T>
std::unique_ptr<T> NewBlock(const MessageTextLayouter::Command& command) {
    auto block = std::make_unique<T>();
    // WalkBlocks compares the time with the clock before it looks at the type, so blocks of every
    // type need it.
    block->time = command.time;
    return block;
}

// A timed command as the block the window walks; `autoWait` is what a Wait takes.
std::unique_ptr<MessageLayer::Block> MakeBlock(const MessageTextLayouter::Command& command, float autoWait) {
    using L = MessageTextLayouter;
    switch (command.type) {
        case L::TYPE_WAIT: {
            auto block = NewBlock<MessageLayer::Wait>(command);
            block->autoWait = autoWait;
            block->last = static_cast<const L::Wait&>(command).last != 0;
            block->event = static_cast<const L::Wait&>(command).event != 0;
            return block;
        }
        case L::TYPE_SECTION: {
            auto block = NewBlock<MessageLayer::Section>(command);
            block->number = static_cast<const L::Section&>(command).number;
            return block;
        }
        case L::TYPE_SYNC: {
            auto block = NewBlock<MessageLayer::Sync>(command);
            block->number = static_cast<const L::Sync&>(command).number;
            return block;
        }
        case L::TYPE_VOICE: {
            const auto& voice = static_cast<const L::Voice&>(command);
            auto block = NewBlock<MessageLayer::Voice>(command);
            block->name = voice.name;
            block->volume = voice.volume;
            block->lipSync = voice.lipSync != 0;
            block->syncEnd = MarkSeconds(voice.syncEnd);
            return block;
        }
        // CreateText handles characters itself and does not pass TYPE_CHAR here, so what reaches
        // the cast below is a voice mark.
        case L::TYPE_VOICESYNC:
        case L::TYPE_CHAR:
            break;
    }
    const auto& mark = static_cast<const L::VoiceSync&>(command);
    auto block = NewBlock<MessageLayer::VoiceSync>(command);
    block->position = static_cast<float>(mark.position) * 0.001f;
    block->length = MarkSeconds(mark.length);
    return block;
}

}  // namespace

MessageLayer::MessageLayer() : Layer(nullptr), voice_(std::make_unique<VoicePlayer>(false)) {
    // clear() keeps the capacity, so later messages of up to 1024 body characters do not grow the
    // list again.
    chars_.reserve(1024);
}

MessageLayer::~MessageLayer() = default;

// Goes back to a closed, empty window at once, without fades. The listener stays set and is told
// nothing about a message cut off here.
void MessageLayer::Reset() {
    DeleteText();
    StopVoice();
    option_ = Option();
    open_ = false;
    windowAlpha_ = 0.0f;
    suspended_ = false;
    voice_->Suspend(false);
    visibility_ = 1.0f;
    autoRequest_ = slowSkipRequest_ = false;
    oldWindows_.clear();
    namePlate_.Reset(0.0f);
    blockIndex_ = 0;
    clock_ = 0.0f;
    waitState_ = WAIT_NONE;
    section_ = signals_ = 0;
    voiceDisabled_ = false;
}

// Unlike Close this leaves the window open and the voice playing; with its blocks gone the message
// no longer counts as running.
void MessageLayer::Clear() {
    DeleteText();
}

// blockIndex_ is left alone: it cannot be below a block count of 0, so the bound checks stop the
// walk until Start sets it back.
void MessageLayer::DeleteText() {
    bodyBuffer_.Destroy();
    nameBuffer_.Destroy();
    chars_.clear();
    nameChars_.clear();
    lines_.clear();
    blocks_.clear();
    hasName_ = false;
    nameWidth_ = width_ = height_ = 0.0f;
    lastRight_ = lastBottom_ = 0.0f;
}

void MessageLayer::Start(const std::string& text, const Option& option, bool animate) {
    // option_ still holds the old layout here. On a change the old window is handed over at its
    // present alpha to fade out while the new one starts from 0; with the same layout the window
    // stays up and only the text changes.
    if (option.layout != option_.layout && windowAlpha_ > 0.0f) {
        oldWindows_.push_back(Window{option_.layout, windowAlpha_});
        windowAlpha_ = 0.0f;
    }
    // The name goes too: a message without a speaker must not show the last one's name while
    // the plate shrinks.
    DeleteText();
    option_ = option;
    // The layout is brought into range before CreateText, which hands it to the layouter.
    if (option_.layout < LAYOUT_WINDOW0 || option_.layout > LAYOUT_TOP) {
        host::Log("MessageLayer : layout %d shown as layout 0\n", static_cast<int>(option_.layout));
        option_.layout = LAYOUT_WINDOW0;
    }
    blockIndex_ = 0;
    clock_ = 0.0f;
    waitState_ = WAIT_NONE;
    autoWaitLeft_ = afterVoiceDelay_ = 0.0f;
    section_ = signals_ = 0;
    voiceBlock_ = -1;
    // Only the bookkeeping is reset. The voice itself is not stopped, so a line of the message
    // before may ring on without the new message waiting for it.
    voicePlaying_ = voiceDisabled_ = false;
    iconFrames_ = 0.0f;
    open_ = true;

    // CreateText must run first: it fills lines_, from which BuildVertices takes the gradient, and
    // decides hasName_.
    CreateText(text);
    BuildVertices(chars_, bodyBuffer_);
    if (hasName_) {
        BuildVertices(nameChars_, nameBuffer_);
        namePlate_.Start(1.0f, kNamePlatePerFrame, kMoverDecelRate);
    } else {
        namePlate_.Start(0.0f, kNamePlatePerFrame, kMoverAccelRate);
    }
    // Only the window skips its fade; the characters still appear at their times and the name
    // plate still moves.
    if (!animate) windowAlpha_ = 1.0f;
}

void MessageLayer::CreateText(const std::string& text) {
    const Font* font = g_sysFont.get();
    // The text is parsed even without a font; the flag keeps the line from being logged again for
    // each message.
    if (!font && !fontMissingLogged_) {
        host::Log("MessageLayer : no system font, the text is not shown\n");
        fontMissingLogged_ = true;
    }
    MessageTextLayouter::Config config;
    config.width = kTextWidth;
    config.align = static_cast<u32>(option_.align);
    config.lineSpacing = 2.0f;
    config.rubySize = 0.0f;
    config.fontSize = kFontSize;
    config.pitch = 1.0f;
    config.kinsoku = 1;
    config.rubySpace = 1;
    config.wordWrap = 1;
    MessageTextLayouter::DefaultParam defaults;
    defaults.color = 999;
    defaults.speed = g_saveData ? g_saveData->config.textSpeed : kDefaultTextSpeed;
    defaults.fade = 200;
    Layouter layouter(option_.layout, font, config, defaults);
    // Parse feeds the layouter, so the commands and lines read below exist only afterwards. They
    // are turned into this layer's own types because the layouter ends with this function.
    MessageTextParser(text, &pronouner_).Parse(&layouter);

    // Only the window layouts make a name line; without a window line 0 is body text.
    const bool nameLine = HasNameLine(option_.layout);
    // Reading time collected since the last wait, so that each wait is as long as the text before
    // it needs: 40 body characters give 2 s. Name and ruby characters add nothing.
    float pendingAutoWait = 0.0f;
    for (const MessageTextLayouter::Command* command : layouter.GetCommands()) {
        switch (command->type) {
            case MessageTextLayouter::TYPE_CHAR: {
                const auto& c = static_cast<const MessageTextLayouter::Char&>(*command);
                const bool name = nameLine && c.line == 0;
                std::vector<Char>& list = name ? nameChars_ : chars_;
                // blocks_.size() is the number of blocks before this character: one that follows
                // two blocks stays hidden until blockIndex_ reaches 2.
                list.push_back(
                    MakeChar(c, font, name, static_cast<int>(blocks_.size()), static_cast<int>(list.size())));
                if (!name && !c.ruby) pendingAutoWait += kAutoWaitPerChar;
                break;
            }
            default:
                // The block takes the collected time before a wait sets it back to 0.
                blocks_.push_back(MakeBlock(*command, pendingAutoWait));
                if (command->type == MessageTextLayouter::TYPE_WAIT) pendingAutoWait = 0.0f;
                break;
        }
    }
    for (const MessageTextLayouter::LineInfo& info : layouter.GetLines()) {
        lines_.push_back(Line{info.top, info.baseline, info.height, info.rubyHeight});
    }
    hasName_ = !nameChars_.empty();
    nameWidth_ = hasName_ && !lines_.empty() ? layouter.GetLines()[0].width : 0.0f;
    width_ = layouter.GetWidth();
    height_ = layouter.GetHeight();
}

// Writes exactly one strip and one key per character, because firstVertex and the batch indices
// both count four vertices per list position. Leaving out a character without a glyph would shift
// all that follow it.
void MessageLayer::BuildVertices(const std::vector<Char>& chars, TextBuffer& buffer) {
    std::vector<float> vertices;
    vertices.reserve(chars.size() * 4 * GlyphVertexBuffer::kFloatsPerVertex);
    std::vector<GlyphBatches::Key> keys;
    keys.reserve(chars.size());
    for (const Char& c : chars) {
        if (!c.glyph) {
            GlyphVertexBuffer::AppendQuad(vertices, FontTexture::Glyph(), 0, 0, 0, 0, 0, 0, 0);
            keys.push_back({});
            continue;
        }
        const FontTexture::Glyph& glyph = *c.glyph.Get();
        float rTop = 0.0f, rBottom = 0.0f;
        const int lineIndex = c.line;
        // The gradient runs over the height of the line, not of the glyph. With a line height of
        // 60, a baseline of 48 and a glyph 40 tall at offset -40 and scale 1, the edges lie at 8 /
        // 60 = 0.13 and 48 / 60 = 0.8. Ruby stays at 0.
        if (!c.ruby && lineIndex >= 0 && lineIndex < static_cast<int>(lines_.size()) &&
            lines_[lineIndex].height > 0.0f) {
            const Line& line = lines_[lineIndex];
            const float top = line.baseline + c.scale * static_cast<float>(glyph.offsetY);
            rTop = top / line.height;
            rBottom = (top + c.scale * static_cast<float>(glyph.height)) / line.height;
        }
        const bool drawn = GlyphVertexBuffer::AppendQuad(vertices, glyph, c.x, c.y, c.scaleX, c.scale,
                                                         kOutlinePixels, rTop, rBottom);
        // Texture 0 marks an empty strip and keeps it out of the groups.
        keys.push_back({drawn ? glyph.texture : 0u, c.scaleX, c.scale});
    }
    buffer.vertices.Create(vertices);
    buffer.batches.Build(keys);
}

// The text goes at once even when animated; only the window and the name plate fade, driven by
// Update. A playing voice is not stopped, and the listener is not told.
void MessageLayer::Close(bool animate) {
    open_ = false;
    if (!animate) windowAlpha_ = 0.0f;
    DeleteText();
    if (animate) {
        namePlate_.Start(0.0f, kNamePlatePerFrame, kMoverAccelRate);
    } else {
        namePlate_.Reset(0.0f);
    }
}

// Tells the listener that the last wait of the message has been passed; other waits pass false and
// send nothing.
void MessageLayer::Notify(bool last) {
    if (last && listener_) listener_->Completion(this, option_.id);
}

// Does not touch blockIndex_: a caller that ends a single wait must step past its block itself,
// while Skip has already done so.
void MessageLayer::EndWait() {
    waitState_ = WAIT_NONE;
    autoWaitLeft_ = 0.0f;
}

// Returns whether the tap was used up. One tap does one thing: it completes the text, or else ends
// a wait, or else acts on the playing voice.
bool MessageLayer::Click() {
    if (suspended_ || visibility_ < 1.0f || !open_ || blockIndex_ >= static_cast<int>(blocks_.size()) ||
        (option_.mode & MODE_AUTO_PLAY)) {
        return false;
    }
    // A tap while the window is still fading in is used up without effect, so it cannot act on
    // text that is not drawn yet.
    if (windowAlpha_ < 1.0f) return true;
    bool completed = false;
    // Characters whose time has not come count as well, so one tap shows the whole text up to the
    // current block.
    for (Char& c : chars_) {
        if (c.blockIndex <= blockIndex_ && c.alpha < 1.0f) {
            c.alpha = 1.0f;
            completed = true;
        }
    }
    if (completed) {
        // The clock catches up with the text just shown, so that the next walk finds the block
        // due.
        clock_ = blocks_[blockIndex_]->time;
        return true;
    }
    if (waitState_ != WAIT_NONE) {
        if (!Config().keepVoice) StopVoice();
        Notify(waitState_ == WAIT_LAST);
        EndWait();
        ++blockIndex_;
    } else if (voicePlaying_) {
        const Block* block = blocks_[blockIndex_].get();
        // A following voice is held back while this one plays, and stopping it lets that voice
        // start. At a voice mark the current voice jumps to the mark's position instead, so the
        // sound catches up with the text, and the mark is passed.
        if (block->type == BLOCK_VOICE) {
            StopVoice();
        } else if (block->type == BLOCK_VOICESYNC && voiceBlock_ >= 0 &&
                   blocks_[voiceBlock_]->type == BLOCK_VOICE) {
            PlayVoice(static_cast<const Voice*>(blocks_[voiceBlock_].get()),
                      static_cast<const VoiceSync*>(block)->position, kInfinity);
            ++blockIndex_;
        }
    }
    return true;
}

// Runs to the end of the message, or to a sync that has not been signalled, starting no voice on
// the way. Passing the last wait still reports completion.
void MessageLayer::Skip() {
    if (suspended_) return;
    visibility_ = 1.0f;
    windowAlpha_ = open_ ? 1.0f : 0.0f;
    oldWindows_.clear();
    while (blockIndex_ < static_cast<int>(blocks_.size())) {
        const Block* block = blocks_[blockIndex_].get();
        clock_ = block->time;
        // Sync n needs n + 1 signals: with signals_ at 2, syncs 0 and 1 are passed and sync 2
        // stops the loop.
        if (block->type == BLOCK_SYNC && static_cast<const Sync*>(block)->number >= signals_) break;
        if (block->type == BLOCK_WAIT) Notify(static_cast<const Wait*>(block)->last);
        if (block->type == BLOCK_SECTION) section_ = static_cast<const Section*>(block)->number;
        ++blockIndex_;
    }
    for (Char& c : chars_) {
        // clock_ holds the time of the last block reached, so characters timed after it stay
        // hidden.
        if (c.blockIndex <= blockIndex_ && c.time <= clock_) c.alpha = 1.0f;
    }
    // With 0 frames no alpha changes; the call updates lastRight_ and lastBottom_, where the icon
    // is placed.
    RevealChars(0.0f);
    StopVoice();
    namePlate_.Skip();
    EndWait();
}

void MessageLayer::Suspend(bool suspended) {
    suspended_ = suspended;
    voice_->Suspend(suspended);
}

// Stays true after resuming until visibility_ is back at 1, since Update does not run the message
// before that.
bool MessageLayer::IsSuspending() const {
    return suspended_ || visibility_ < 1.0f;
}

// The bits combine: a new message can be opening and running while a replaced window is still
// closing.
int MessageLayer::GetStatus() const {
    int status = 0;
    if (open_) {
        if (windowAlpha_ < 1.0f) status |= STATUS_OPENING;
        if (blockIndex_ < static_cast<int>(blocks_.size())) status |= STATUS_RUNNING;
    } else if (windowAlpha_ > 0.0f) {
        status |= STATUS_CLOSING;
    }
    for (const Window& window : oldWindows_) {
        if (window.alpha > 0.0f) status |= STATUS_CLOSING;
    }
    return status;
}

// A negative section asks about the whole message. Otherwise the answer is true until a later
// section is entered: with section_ at 2, IsRunning(1) is false and IsRunning(2) is true.
bool MessageLayer::IsRunning(int section) const {
    if (blockIndex_ >= static_cast<int>(blocks_.size())) return false;
    return section < 0 || section_ <= section;
}

// Characters not yet due have alpha 0 and count too, so this turns false only when all text up to
// the current block is fully shown.
bool MessageLayer::IsTextFading() const {
    for (const Char& c : chars_) {
        if (c.blockIndex <= blockIndex_ && c.alpha < 1.0f) return true;
    }
    return false;
}

void MessageLayer::PlayVoice(const Voice* voice, float start, float end) {
    // This leaves voicePlaying_ as it was. WalkBlocks calls only while it is false, so a muted
    // line holds nothing up.
    if (!voice || voiceDisabled_ || Config().voiceVolume == 0) return;
    // The player takes a length; an open end stays open.
    const float length = end - start;
    voicePlaying_ = voice_->Play(voice->name, voice->volume,
                                 voice->lipSync ? VoicePlayer::FLAG_LIPSYNC | VoicePlayer::FLAG_VOICE_SWITCH
                                                : VoicePlayer::FLAG_VOICE_SWITCH,
                                 start, length);
    afterVoiceDelay_ = voicePlaying_ ? kAfterVoiceSeconds : 0.0f;
}

void MessageLayer::StopVoice() {
    voice_->Stop();
    voicePlaying_ = false;
    afterVoiceDelay_ = 0.0f;
}

// Asks the player itself, whereas voicePlaying_ is this layer's own note, which Update brings into
// line.
bool MessageLayer::IsVoicePlaying() const {
    return (voice_->GetStatus() & 2) != 0;
}

bool MessageLayer::GetVoiceTime(unsigned long long& ms) const {
    if (!IsVoicePlaying()) {
        ms = 0;
        return false;
    }
    ms = voice_->GetTime();
    return true;
}

void MessageLayer::DisableVoice() {
    StopVoice();
    // Lasts until the next Start or Reset.
    voiceDisabled_ = true;
}

int MessageLayer::GetMouth(int bustup) const {
    return voice_->GetMouth(bustup);
}

float MessageLayer::AutoSpeed() const {
    return g_saveData ? static_cast<float>(g_saveData->config.autoSpeed) : 0.0f;
}

void MessageLayer::Update(float frames) {
    // Both requests hold for one update. They are taken before the early returns, so one made
    // while suspended is not carried over.
    const bool autoRequest = std::exchange(autoRequest_, false);
    const bool slowSkip = std::exchange(slowSkipRequest_, false);
    Layer::Update(frames);
    voice_->Update(frames);

    // While suspended the message fades out over 10 frames, and its clock, waits and window stand
    // still.
    if (suspended_) {
        visibility_ = std::max(0.0f, visibility_ - kFadePerFrame * frames);
        return;
    }
    visibility_ = std::min(1.0f, visibility_ + kFadePerFrame * frames);
    if (visibility_ < 1.0f) return;

    windowAlpha_ = open_ ? std::min(1.0f, windowAlpha_ + kFadePerFrame * frames)
                         : std::max(0.0f, windowAlpha_ - kFadePerFrame * frames);
    for (Window& window : oldWindows_) window.alpha = std::max(0.0f, window.alpha - kFadePerFrame * frames);
    oldWindows_.erase(std::remove_if(oldWindows_.begin(), oldWindows_.end(),
                                     [](const Window& window) { return window.alpha <= 0.0f; }),
                      oldWindows_.end());
    namePlate_.Update(frames);
    // The text runs only behind a fully open window; for a closing one the fade above was all
    // there is to do.
    if (windowAlpha_ < 1.0f || !open_) return;

    // Ends the wait being held and silences the voice. WalkBlocks then passes further waits
    // without stopping, but block times and text fades still apply, so the text keeps its own
    // pace.
    if (slowSkip) {
        StopVoice();
        if (waitState_ != WAIT_NONE) {
            Notify(waitState_ == WAIT_LAST);
            EndWait();
            ++blockIndex_;
        }
    }
    // A voice that has played to its end must be noticed here, or the walk would go on waiting for
    // it. Turning the volume to 0 stops a playing voice too.
    if (voicePlaying_) {
        if (!IsVoicePlaying()) {
            voicePlaying_ = false;
        } else if (Config().voiceVolume == 0) {
            StopVoice();
        }
    }
    bool walk = true;
    // A held wait blocks the walk. When auto mode ends it, UpdateWait sets `walk` again and the
    // next block is tried in the same update.
    if (waitState_ != WAIT_NONE) UpdateWait(frames, autoRequest, walk);
    if (walk) WalkBlocks(slowSkip);
    // Runs after the walk, so characters behind a block passed just now start to fade in this
    // frame.
    RevealChars(frames);
    // The clock stops at the current block's time: with a block at 3 s, a frame from 2.99 s ends
    // at 3 s. However long a wait or voice holds, the text behind it then starts at its own pace
    // instead of appearing all at once.
    if (blockIndex_ < static_cast<int>(blocks_.size())) {
        clock_ = std::min(clock_ + frames / 60.0f, blocks_[blockIndex_]->time);
    }
    iconFrames_ += frames;
}

void MessageLayer::UpdateWait(float frames, bool autoRequest, bool& walk) {
    walk = false;
    if (autoWaitLeft_ > 0.0f) autoWaitLeft_ -= frames / 60.0f;
    // Auto mode has to ask again for each update. Without a request the reading time still runs
    // down, and the delay is refilled while a voice plays, so switching auto mode on later still
    // lets the voice ring out.
    if (!autoRequest) {
        if (voicePlaying_) afterVoiceDelay_ = kAfterVoiceSeconds;
        return;
    }
    // Reading time and voice must both be over before the delay counts down, 0.5 s being 30
    // frames. Without a voice the delay is already 0 and the wait ends at once.
    if (autoWaitLeft_ > 0.0f || voicePlaying_) return;
    afterVoiceDelay_ -= frames / 60.0f;
    if (afterVoiceDelay_ > 0.0f) return;
    Notify(waitState_ == WAIT_LAST);
    EndWait();
    ++blockIndex_;
    walk = true;
}

// Passes the blocks that are due, in order, and returns at the first one that must hold;
// blockIndex_ stays on it and the next walk tries it again. Several blocks can pass in one update.
void MessageLayer::WalkBlocks(bool slowSkip) {
    while (blockIndex_ < static_cast<int>(blocks_.size())) {
        const Block* block = blocks_[blockIndex_].get();
        if (block->time > clock_) return;
        switch (block->type) {
            case BLOCK_VOICE:
                // Voices do not overlap within a message: the next one holds the walk until the
                // current one is over.
                if (voicePlaying_) return;
                if (!slowSkip) PlayVoice(static_cast<const Voice*>(block), 0.0f, kInfinity);
                // Kept for Click, which restarts this voice at the position of a later mark.
                voiceBlock_ = blockIndex_;
                break;
            case BLOCK_WAIT: {
                // The text before a wait must be complete first, so that the icon and the reading
                // time start with the whole text in view.
                if (waitState_ != WAIT_NONE || IsTextFading()) return;
                const auto* wait = static_cast<const Wait*>(block);
                if (slowSkip) {
                    Notify(wait->last);
                } else if (!wait->event && !(option_.mode & MODE_AUTO_PLAY)) {
                    waitState_ = wait->last ? WAIT_LAST : WAIT_BLOCK;
                    // autoSpeed takes a percentage off: 2 s at 50 leave 1 s, and 100 leaves none.
                    autoWaitLeft_ = wait->autoWait * (100.0f - AutoSpeed()) / 100.0f;
                    iconFrames_ = 0.0f;
                    return;
                } else {
                    // Nobody taps here: the wait holds only for the voice, and the message still
                    // counts as read once it has played to its end.
                    if (voicePlaying_) return;
                    Notify(wait->last);
                }
                break;
            }
            case BLOCK_SECTION:
                section_ = static_cast<const Section*>(block)->number;
                break;
            case BLOCK_SYNC:
                if (signals_ <= static_cast<const Sync*>(block)->number) return;
                break;
            case BLOCK_VOICESYNC:
                // The player counts milliseconds and the mark seconds, so a mark at 1.5 s holds
                // until 1500. With no voice playing the mark does not hold, or a muted line would
                // block the text.
                if (voicePlaying_ && static_cast<float>(voice_->GetTime()) <
                                         static_cast<const VoiceSync*>(block)->position * 1000.0f) {
                    return;
                }
                break;
        }
        ++blockIndex_;
    }
}

void MessageLayer::RevealChars(float frames) {
    float bottom = -kInfinity;
    float right = 0.0f;
    bool any = false;
    for (Char& c : chars_) {
        // Both tests are needed: the block index holds text behind a wait, and the time spaces out
        // the characters between two blocks.
        if (c.blockIndex > blockIndex_ || c.time > clock_) continue;
        c.alpha = std::min(1.0f, c.alpha + c.fadeRate * frames);
        const float b = c.y + c.height;
        // The lowest bottom edge wins, and among equal ones the furthest right: boxes ending at
        // (300, 90) and (340, 90) leave 340, the end of the text shown so far.
        if (!any || b > bottom) {
            bottom = b;
            right = c.x + c.advance;
        } else if (b == bottom) {
            right = std::max(right, c.x + c.advance);
        }
        any = true;
    }
    if (any) {
        lastBottom_ = bottom;
        lastRight_ = right;
    }
}

float MessageLayer::GetTextTop() const {
    switch (option_.layout) {
        case LAYOUT_NOWINDOW:
            // Text without a window has 35 % of the free height above it, but at least 32 units:
            // with 800 units free it starts at 280.
            return std::max(32.0f, (kCanvasHeight - height_) * 0.35f);
        case LAYOUT_TOP:
            return kTopTextTop;
        default:
            // The text follows the same rise as the window, so the two stay aligned.
            return kWindowTextTop + (1.0f - windowAlpha_) * kRiseCanvasPixels;
    }
}

void MessageLayer::Render(const RenderParam& parent, int order, bool opaquePass) {
    if (opaquePass || !IsVisible()) return;
    // Puts the canvas centre on the layer's origin, then scales canvas units to the 960 x 544
    // target: 1080 x 0.5037037 is 544.
    const Matrix canvas = Matrix::Translation(-kCanvasWidth / 2, -kCanvasHeight / 2, 0.0f)
                              .Mul(Matrix::Scaling(0.5f, 0.5037037f, 1.0f))
                              .Mul(GetWVP(UpdateRenderParam(parent)));
    BeginMask(order, true, false);
    // Windows fading out are drawn first, newest to oldest, and the current one after them.
    for (auto it = oldWindows_.rbegin(); it != oldWindows_.rend(); ++it) RenderWindow(canvas, *it);
    RenderWindow(canvas, Window{option_.layout, windowAlpha_});
    EndMask();
    // Name, icon and text are drawn only once the window is fully shown; they do not fade with it.
    if (windowAlpha_ * visibility_ < 1.0f) return;

    // The name waits until its plate has grown to full width, so that it does not stick out over
    // the edge.
    if (nameBuffer_ && HasNameLine(option_.layout) && namePlate_.GetCurrentPos() >= 1.0f) {
        BeginMask(order + 2, true, false);
        RenderChars(canvas, nameChars_, nameBuffer_, kNameLeft,
                    kNameTop + (1.0f - windowAlpha_) * kRiseCanvasPixels, true);
        EndMask();
    }
    const float textTop = GetTextTop();
    if (IsWaiting()) {
        BeginMask(order + 1, true, false);
        RenderIcon(canvas, textTop);
        EndMask();
    }
    if (bodyBuffer_) {
        float textHeight = kWindowTextHeight;
        if (option_.layout == LAYOUT_NOWINDOW) textHeight = height_;
        if (option_.layout == LAYOUT_TOP) textHeight = kTopTextHeight;
        const bool clipped = MarkTextRect(canvas, textTop, std::fabs(textHeight));
        BeginMask(order + 2, true, clipped);
        RenderChars(canvas, chars_, bodyBuffer_, kTextLeft, textTop, false);
        EndMask();
    }
}

void MessageLayer::RenderWindow(const Matrix& canvas, const Window& window) const {
    if (window.alpha <= 0.0f || !HasNameLine(window.layout)) return;
    if (!g_msgTex) {
        if (!atlasMissingLogged_) {
            host::Log("MessageLayer : /msgtex.txa is not loaded, the window is not drawn\n");
            atlasMissingLogged_ = true;
        }
        return;
    }
    const float a = window.alpha * visibility_;
    const float opacity = static_cast<float>(Config().windowOpacity) / 100.0f;
    // The window rises into place as it fades in: at alpha 0.25 it is drawn 75 units below its
    // final position.
    const Matrix placed =
        Matrix::Translation(0.0f, kWindowTop + (1.0f - window.alpha) * kRiseCanvasPixels, 0.0f).Mul(canvas);
    const bool style1 = window.layout == LAYOUT_WINDOW1;

    Primitive quad;
    if (const unsigned texture = g_msgTex->GetTextureByName("mess_win")) {
        Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, placed);
        Shaders::SetTexture2D(0, texture);
        quad.SetXYXY(0, 0, kWindowWidth, kWindowHeight);
        // The opacity setting applies to the two backgrounds only; the frames keep the window's
        // own alpha and stay visible at a setting of 0.
        quad.SetColor(WithAlpha(0xFFFFFF, a * opacity));
        quad.DrawSprite(Shaders::BLEND_ALPHA);
    }
    const float plate = namePlate_.GetCurrentPos();
    if (plate > 0.0f) {
        // Scaling before placing makes the plate grow in width only, from its left edge at x = 0.
        const Matrix grown = Matrix::Scaling(plate, 1.0f, 1.0f).Mul(placed);
        Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, grown);
        if (const unsigned texture = g_msgTex->GetTextureByName("name_win")) {
            Shaders::SetTexture2D(0, texture);
            quad.SetXYXY(0, -kNamePlateRaise, kNameFrameWidth, kNamePlateBottom);
            quad.SetUVUV(0, 0, 1, kNamePlateV);
            quad.SetColor(WithAlpha(0xFFFFFF, a * plate * opacity));
            quad.DrawSprite(Shaders::BLEND_ALPHA);
        }
        if (const unsigned texture = g_msgTex->GetTextureByName(style1 ? "name_waku1" : "name_waku0")) {
            Shaders::SetTexture2D(0, texture);
            for (const Band& band : kNameFrameBands) {
                DrawBand(band, kNameFrameWidth, kNameFrameHeight, kNamePlateRaise,
                         WithAlpha(0xFFFFFF, a * plate));
            }
        }
    }
    if (const unsigned texture = g_msgTex->GetTextureByName(style1 ? "mess_waku1" : "mess_waku0")) {
        // The name plate may have left its grown matrix set, so the window's own must be set
        // again.
        Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, placed);
        Shaders::SetTexture2D(0, texture);
        for (const Band& band : kWindowFrameBands)
            DrawBand(band, kWindowWidth, kWindowHeight, 0.0f, WithAlpha(0xFFFFFF, a));
    }
}

void MessageLayer::RenderChars(const Matrix& canvas, const std::vector<Char>& chars, TextBuffer& buffer,
                               float x, float y, bool name) {
    const Matrix placed = Matrix::Translation(x, y, 0.0f).Mul(canvas);
    // Text already read changes colour only if the player has asked for it, and a name in a window
    // layout keeps its usual colour.
    const bool read =
        (option_.mode & MODE_READ) && Config().colorRead && !(name && HasNameLine(option_.layout));
    const u32 fill = read ? kReadColor : kTextColor;
    const u32 outline = name ? kNameOutlineColor : kOutlineColor;
    const float passAlpha = windowAlpha_ * visibility_;
    GlyphBatches& batches = buffer.batches;
    const bool batched = batches.IsBatched();
    // Fully shown characters go out by batch; those still fading one by one, after them. Within a
    // pass every character has the same colour, so the order of overlapping edges does not show.
    batches.Gather([&](size_t i) { return chars[i].alpha >= 1.0f; });
    glBindBuffer(GL_ARRAY_BUFFER, buffer.vertices.GetBuffer());
    // The indices lie in client memory. With an element buffer bound, GL would take their pointer
    // for an offset into that buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    Shaders::SetBlend(Shaders::BLEND_ALPHA);
    // All outlines are drawn before the first fill, so the outline of one character does not cover
    // the fill of its neighbour.
    for (int pass = 0; pass < 2; ++pass) {
        const bool border = pass == 0;
        Shaders::SetShaderAndWVP(border ? Shaders::SHADER_FONT_BORDER : Shaders::SHADER_FONT, placed);
        Shaders::SetVertexArray(nullptr);
        const int colorLocation =
            Shaders::GetUniformLocation(border ? Shaders::UNIFORM_BORDER_COLOR : Shaders::UNIFORM_COLOR1);
        const int color2Location = Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR2);
        const int distsLocation = Shaders::GetUniformLocation(Shaders::UNIFORM_DISTS);
        const u32 baseColor = border ? outline : fill;
        // Uniforms go up only when they change: a page at full alpha sets its colour once, and
        // the characters of one size share their outline samples.
        float lastAlpha = -1.0f;
        const float* lastDists = nullptr;
        auto setAlpha = [&](float alpha) {
            // lastAlpha starts at -1, which no character has, so the first call of each pass
            // uploads the colour for that pass's shader.
            if (alpha == lastAlpha) return;
            lastAlpha = alpha;
            const u32 color = WithAlpha(baseColor, passAlpha * alpha);
            SetUniformColor(colorLocation, color);
            if (!border) SetUniformColor(color2Location, color);
        };
        auto setDists = [&](const Char& c) {
            // The contents are compared, not the pointers, because each character holds its own
            // copy of the samples.
            if (!border || (lastDists && std::memcmp(lastDists, c.dists, sizeof(c.dists)) == 0)) return;
            // Eight (u, v) offsets packed as four vectors of two pairs each.
            glUniform4fv(distsLocation, 4, &c.dists[0][0]);
            lastDists = &c.dists[0][0];
        };
        for (const GlyphBatches::Group& group : batches.GetGroups()) {
            if (group.indexCount == 0) continue;
            setAlpha(1.0f);
            // The first character can stand for the group, since all share its texture and both
            // scales.
            setDists(chars[static_cast<size_t>(group.firstChar)]);
            Shaders::SetTexture2D(0, group.texture);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(group.indexCount), GL_UNSIGNED_SHORT,
                           batches.GetIndices(group));
            // Counts vertices rather than indices: 10 characters are 60 indices but 40 vertices.
            host::FrameStats::AddDraw(1, static_cast<uint32_t>(group.indexCount / 6 * 4));
        }
        for (const Char& c : chars) {
            // Leaves out hidden characters, those already drawn by batch and those without a quad.
            // When the list is too long to batch, fully shown characters are drawn here as well.
            if (c.alpha <= 0.0f || (batched && c.alpha >= 1.0f) || !c.glyph || c.glyph->texture == 0)
                continue;
            setAlpha(c.alpha);
            setDists(c);
            Shaders::SetTexture2D(0, c.glyph->texture);
            glDrawArrays(GL_TRIANGLE_STRIP, c.firstVertex, 4);
            host::FrameStats::AddDraw(1, 4);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MessageLayer::RenderIcon(const Matrix& canvas, float textTop) const {
    if (!g_msgTex) return;
    const unsigned texture = g_msgTex->GetTextureByName("mess_icon");
    if (!texture) return;
    // Each picture stays for 8 frames: at 20 frames 20 / 8 = 2 selects picture 2, and at 32 the
    // sequence starts again.
    const int frame = kIconSequence[(static_cast<int>(iconFrames_) / kIconFrameFrames) % 4];
    const float x = kTextLeft + lastRight_;
    const float y = textTop + lastBottom_;
    Primitive quad;
    quad.SetXYXY(x + kIconLeft, y + kIconTop, x + kIconRight, y + kIconBottom);
    // The three pictures lie side by side, so picture 1 covers u from 1/3 to 2/3.
    quad.SetUVUV(static_cast<float>(frame) / 3.0f, 0.0f, static_cast<float>(frame + 1) / 3.0f, 1.0f);
    Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, canvas);
    Shaders::SetTexture2D(0, texture);
    quad.DrawSprite(Shaders::BLEND_ALPHA);
}

bool MessageLayer::MarkTextRect(const Matrix& canvas, float top, float height) const {
    // Layer::Clip marks a rectangle of the 960 x 544 target: take the text band's corners there.
    const Vector3 a = Vector3(0.0f, top, 0.0f).TransformCoord(canvas);
    const Vector3 b = Vector3(kCanvasWidth, top + height, 0.0f).TransformCoord(canvas);
    // Clip space runs from -1 to 1, so x = 0 lands on pixel 480. The y axis points up there but
    // down in the target, so y = 1 becomes row 0. Taking the smaller and larger corner keeps the
    // size positive even if the matrix mirrors.
    const float left = (std::min(a.x, b.x) + 1.0f) * 480.0f;
    const float right = (std::max(a.x, b.x) + 1.0f) * 480.0f;
    const float upper = (1.0f - std::max(a.y, b.y)) * 272.0f;
    const float lower = (1.0f - std::min(a.y, b.y)) * 272.0f;
    return Clip(Rect(left, upper, right - left, lower - upper));
}

}  // namespace rinto
