// Turns the events of one marked-up message into timed commands: every visible character with its
// position, size, colour, start time and fade-in, plus the waits, sections, synchronisation
// points and voices that the message window plays back against its clock. Breaks lines under the
// Japanese line-breaking rules, places ruby, justifies, compresses and aligns lines.
//
//   MessageTextLayouter layouter(font, config, defaults);
//   MessageTextParser(text, &pronouner).Parse(&layouter);
//   for (const MessageTextLayouter::Command* command : layouter.GetCommands()) ...
//
// Sizes are pixels of the virtual screen, times seconds from the start of the message. The
// results stay valid until the next Parse or Clear. Not thread-safe; one layouter per thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "base/Types.h"
#include "message/TextLayouter.h"

namespace rinto {

class Font;

class MessageTextLayouter : public TextLayouter {
public:
    struct Config {
        float width = 0.0f;       // line width W
        u32 align = 1;            // 0 left and justified, 1 left, 2 centred, 3 right; others act as 1
        float spaceAbove = 0.0f;  // inside every line's height
        float spaceBelow = 0.0f;
        float lineSpacing = 0.0f;  // from one line's bottom to the next line's top
        float rubySize = 0.0f;     // 0: 0.4 × fontSize
        float fontSize = 0.0f;     // text size 100 %
        float pitch = 1.0f;        // horizontal scale of every advance
        u8 kinsoku = 1;
        u8 rubySpace = 0;  // every line holding text reserves the ruby height
        u8 wordWrap = 1;   // 0: each paragraph is one line
    };

    // What `@c.`, `@s.` and `@a.` return to.
    struct DefaultParam {
        int color = 999;  // colour code as in `@c`
        int speed = 50;   // 0..100
        int fade = 200;   // milliseconds
    };

    // Commands live in the layouter's arena; they are destroyed by Clear, never deleted by callers.
    class CommandBuffer {
    public:
        static constexpr std::size_t kBlockBytes = 0x20000;

        CommandBuffer();
        ~CommandBuffer();
        CommandBuffer(const CommandBuffer&) = delete;
        CommandBuffer& operator=(const CommandBuffer&) = delete;

        // Sizes are rounded up to a multiple of 8. A message that outgrows the first block takes
        // another one rather than running past it.
        void* Allocate(std::size_t bytes);
        // Forgets every allocation; keeps the first block.
        void Clear();
        std::size_t UsedBytes() const;

    private:
        std::vector<std::unique_ptr<unsigned char[]>> blocks_;
        std::size_t used_ = 0;  // in the last block
    };

    enum TYPE { TYPE_CHAR, TYPE_WAIT, TYPE_SECTION, TYPE_SYNC, TYPE_VOICE, TYPE_VOICESYNC };

    class Command {
    public:
        virtual ~Command();
        static void* operator new(std::size_t bytes, CommandBuffer& buffer) { return buffer.Allocate(bytes); }
        // Runs nothing but the destructor: the arena owns the memory.
        static void operator delete(void*) {}
        static void operator delete(void*, CommandBuffer&) {}

        const TYPE type;
        float time = 0.0f;  // seconds: when the command takes effect
        int line = 0;       // the line the command ended up on

    protected:
        explicit Command(TYPE commandType) : type(commandType) {}
    };

    class Char : public Command {
    public:
        Char() : Command(TYPE_CHAR) {}
        char32_t code = 0;
        u8 ruby = 0;        // a ruby character over its base text
        u8 noLineHead = 0;  // no line break before this character
        u8 noLineTail = 0;  // no line break after it
        float advance = 0.0f;
        float height = 0.0f;
        float x = 0.0f;       // left edge
        float y = 0.0f;       // baseline, from the top of the text block
        float scaleX = 0.0f;  // font pixels to screen pixels
        float scale = 0.0f;
        u32 color = 0;      // 0xAARRGGBB
        float fade = 0.0f;  // seconds of fade-in; 0 = shown at once
    };

    class Wait : public Command {
    public:
        Wait() : Command(TYPE_WAIT) {}
        u8 last = 0;   // the wait that ends the message
        u8 event = 0;  // the message was marked `@e`
    };

    class Section : public Command {
    public:
        Section() : Command(TYPE_SECTION) {}
        int number = 0;  // 1, 2, … within the message
    };

    class Sync : public Command {
    public:
        Sync() : Command(TYPE_SYNC) {}
        int number = 0;  // 0, 1, … within the message
    };

    class Voice : public Command {
    public:
        Voice() : Command(TYPE_VOICE) {}
        std::string name;  // UTF-8
        float volume = 1.0f;
        u8 lipSync = 1;
        int syncEnd = -1;  // ms into the voice where the first synchronised stretch ends; -1 none
    };

    class VoiceSync : public Command {
    public:
        VoiceSync() : Command(TYPE_VOICESYNC) {}
        int position = 0;  // ms into the voice
        int length = -1;   // ms until the next mark; -1 to the end
    };

    struct LineInfo {
        float width = 0.0f;
        float top = 0.0f;       // from the top of the text block
        float height = 0.0f;    // both spaces and the ruby height included
        float baseline = 0.0f;  // from `top`
        float rubyHeight = 0.0f;
    };

    // `font` is not owned and must outlive the layouter; only its metrics and advances are used.
    MessageTextLayouter(const Font* font, const Config& config, const DefaultParam& defaults);
    ~MessageTextLayouter() override;
    MessageTextLayouter(const MessageTextLayouter&) = delete;
    MessageTextLayouter& operator=(const MessageTextLayouter&) = delete;

    void OnBeginLayout() override;
    void OnEndLayout() override;
    void OnChar(char32_t code) override;
    void OnNewLine() override;
    void OnWaitKey() override;
    void OnEventMode() override;
    void OnTextSize(int percent) override;
    void OnTextColor(int colorCode) override;
    void OnTextSpeed(int speed) override;
    void OnTextFade(int fadeMs) override;
    void OnWaitTime(int waitMs) override;
    void OnResetTime() override;
    void OnSection() override;
    void OnSync() override;
    void OnBeginSkip() override;
    void OnEndSkip() override;
    void OnEnableLipSync() override;
    void OnDisableLipSync() override;
    void OnVoiceVolume(int percent) override;
    void OnPlayVoice(const std::string& name) override;
    void OnVoiceSync(int positionMs) override;
    void OnRubyText(const std::string& text) override;
    void OnBeginRuby() override;
    void OnEndRuby() override;

    // Closes the current line with the commands up to `index` (exclusive); `last` for the last
    // line of a paragraph, which is never justified.
    virtual void NewLine(unsigned index, bool last);

    // Destroys every command and empties the lines.
    void Clear();

    float GetBaseLine(float size) const;

    // Sorted by time, stably, once Parse has returned.
    const std::vector<Command*>& GetCommands() const { return commands_; }
    const std::vector<LineInfo>& GetLines() const { return lines_; }
    float GetWidth() const { return widest_; }
    float GetHeight() const { return totalHeight_; }

    static u32 CalcColor(int colorCode);
    static float CalcScale(int percent);
    static float CalcSpeed(int speed);  // seconds per pixel of advance
    static float CalcFade(int fadeMs);  // seconds

    static bool IsNoLineHead(char32_t code);  // closing set: may not start a line
    static bool IsNoLineTail(char32_t code);  // opening set: may not end a line

protected:
    // Closes an open ruby group; what `@>` does.
    void CloseRuby();
    // Font metrics with a guard for a font without them, so that no size divides by zero.
    float FontHeight() const;
    float Advance(char32_t code) const;

    const Font* font_;
    Config config_;
    u32 defaultColor_;
    float defaultSpeed_;
    float defaultFade_;

    CommandBuffer buffer_;
    std::vector<Command*> commands_;
    std::vector<LineInfo> lines_;
    std::size_t lineStart_ = 0;  // first command of the current line
    float penX_ = 0.0f;
    float lineTop_ = 0.0f;
    float scale_ = 1.0f;
    bool instant_ = false;

private:
    template <class T>
    T* Append();
    float TimedCommandTime() const { return t_ > tmax_ ? t_ : tmax_; }

    float t_ = 0.0f;
    float t0_ = 0.0f;    // the last synchronisation point
    float tmax_ = 0.0f;  // the latest time reached since then
    u32 color_ = 0;
    float speed_ = 0.0f;
    float fade_ = 0.0f;
    bool event_ = false;
    bool lipSync_ = true;
    float voiceVolume_ = 1.0f;
    std::size_t lastVoice_ = 0;  // index of the last Voice or VoiceSync
    bool rubyOpen_ = false;
    std::size_t rubyStart_ = 0;
    float rubyPenX_ = 0.0f;
    float rubyTime_ = 0.0f;
    std::u32string rubyText_;  // kept across messages: a group without `@b` reuses it
    int section_ = 1;
    int sync_ = 0;
    float widest_ = 0.0f;
    float totalHeight_ = 0.0f;
    std::vector<std::size_t> walk_;  // scratch for line breaking
};

}  // namespace rinto
