/*
 * Builds a message as a list of commands in text order, then sorts it by time. The callbacks
 * append commands at the pen position penX_ and the clock t_, as if the paragraph were one endless
 * line. OnNewLine then chooses the breaks, and NewLine closes each line, sets its final
 * coordinates and moves what follows back to the left edge. OnEndLayout adds the final wait,
 * closes the last paragraph and sorts. lineStart_, rubyStart_, lastVoice_ and walk_ hold indices
 * into commands_, so nothing may reorder the list before that sort.
 */
#include "message/MessageTextLayouter.h"

#include <algorithm>
#include <iterator>

#include "base/UTF.h"
#include "graphics/Font.h"
#include "host/Log.h"

namespace rinto {
namespace {

// May not end a line.
constexpr char32_t kOpening[] = {0x0028, 0x003C, 0x005B, 0x2018, 0x201C, 0x3008, 0x300A,
                                 0x300C, 0x300E, 0x3010, 0x3014, 0x301D, 0xFF08, 0xFF5B};
// May not start a line.
constexpr char32_t kClosing[] = {
    0x0029, 0x003E, 0x005D, 0x2015, 0x2019, 0x201D, 0x2025, 0x2026, 0x2500, 0x266A, 0x3000, 0x3001,
    0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x301F, 0x3041, 0x3043, 0x3045,
    0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x3093, 0x309D, 0x309E, 0x30A1, 0x30A3,
    0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC,
    0x30FD, 0x30FE, 0xFF01, 0xFF09, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF5D, 0xFF5E};
// Both tables must stay in ascending order, because they are searched by bisection; the assertion
// checks their sizes, not their order.
static_assert(std::size(kOpening) == 14 && std::size(kClosing) == 57);

constexpr char32_t kFullStop = 0x3002;
constexpr char32_t kComma = 0x3001;
constexpr float kOverflowRatio = 1.05f;  // a line may run this far past W and is then compressed
constexpr float kJustifyRatio = 0.05f;   // a wrapped line this close to W is stretched to it
constexpr float kTimedStep = 0.001f;     // keeps what follows a wait after the wait when sorted

constexpr u8 kColorRamp[10] = {0, 28, 57, 85, 113, 142, 170, 198, 227, 255};

using Char = MessageTextLayouter::Char;

// Gives null for waits, voices and other commands without a glyph, so that loops over a line can
// skip them.
Char* AsChar(MessageTextLayouter::Command* command) {
    return command->type == MessageTextLayouter::TYPE_CHAR ? static_cast<Char*>(command) : nullptr;
}

}  // namespace

// --- CommandBuffer ---

MessageTextLayouter::CommandBuffer::CommandBuffer() {
    blocks_.push_back(std::make_unique<unsigned char[]>(kBlockBytes));
}

MessageTextLayouter::CommandBuffer::~CommandBuffer() = default;

void* MessageTextLayouter::CommandBuffer::Allocate(std::size_t bytes) {
    // Rounding up, 20 to 24 for example, keeps the next allocation on a multiple of 8.
    bytes = (bytes + 7) & ~std::size_t(7);
    // used_ counts within the last block, so a new block starts again at 0 and the rest of the old
    // one stays unused. A request larger than a block gets a block of its own size.
    if (used_ + bytes > kBlockBytes) {
        if (blocks_.size() == 1) host::Log("MessageTextLayouter : message outgrows the command arena\n");
        blocks_.push_back(std::make_unique<unsigned char[]>(std::max(bytes, kBlockBytes)));
        used_ = 0;
    }
    void* p = blocks_.back().get() + used_;
    used_ += bytes;
    return p;
}

void MessageTextLayouter::CommandBuffer::Clear() {
    // Frees the extra blocks, so the commands in them must have been destroyed before.
    blocks_.resize(1);
    used_ = 0;
}

std::size_t MessageTextLayouter::CommandBuffer::UsedBytes() const {
    return (blocks_.size() - 1) * kBlockBytes + used_;
}

MessageTextLayouter::Command::~Command() = default;

// --- Conversions ---

u32 MessageTextLayouter::CalcColor(int n) {
    // The decimal digits of n are the red, green and blue levels: 950 looks up 255, 142 and 0 and
    // gives 0xFFFF8E00. Codes below 1 are transparent, alpha included.
    if (n < 1) return 0x00000000;
    if (n > 998) return 0xFFFFFFFF;
    const u32 r = kColorRamp[n / 100 % 10];
    const u32 g = kColorRamp[n / 10 % 10];
    const u32 b = kColorRamp[n % 10];
    return 0xFF000000u | r << 16 | g << 8 | b;
}

float MessageTextLayouter::CalcScale(int n) {
    // The result stays between 0.1 and 2.0: 5 gives 0.1, 150 gives 1.5 and 300 gives 2.0.
    if (n <= 10) return 0.1f;
    if (n < 200) return n / 100.0f;
    return 2.0f;
}

float MessageTextLayouter::CalcSpeed(int n) {
    n = std::clamp(n, 0, 100);
    // Speed 50 gives 0.00125 seconds per pixel, so a character 24 pixels wide takes 0.03 seconds.
    // Speed 100 gives 0, and text then takes no time.
    return (100 - n) * 0.0001f * 0.25f;
}

float MessageTextLayouter::CalcFade(int n) {
    return n < 0 ? 0.0f : n * 0.001f;
}

bool MessageTextLayouter::IsNoLineHead(char32_t code) {
    return std::binary_search(std::begin(kClosing), std::end(kClosing), code);
}

bool MessageTextLayouter::IsNoLineTail(char32_t code) {
    return std::binary_search(std::begin(kOpening), std::end(kOpening), code);
}

// --- Layouter ---

MessageTextLayouter::MessageTextLayouter(const Font* font, const Config& config, const DefaultParam& defaults)
    : font_(font),
      config_(config),
      defaultColor_(CalcColor(defaults.color)),
      defaultSpeed_(CalcSpeed(defaults.speed)),
      defaultFade_(CalcFade(defaults.fade)) {
    if (config_.rubySize <= 0.0f) config_.rubySize = 0.4f * config_.fontSize;
    if (config_.align > 3) config_.align = 1;
    commands_.reserve(1024);
    lines_.reserve(16);
    color_ = defaultColor_;
    speed_ = defaultSpeed_;
    fade_ = defaultFade_;
}

MessageTextLayouter::~MessageTextLayouter() {
    Clear();
}

void MessageTextLayouter::Clear() {
    // The destructors must run before the arena is emptied: a Voice owns a string that may hold
    // heap memory, which the arena knows nothing about.
    for (Command* command : commands_) delete command;
    commands_.clear();
    buffer_.Clear();
    lines_.clear();
    lineStart_ = 0;
    widest_ = 0.0f;
    totalHeight_ = 0.0f;
}

float MessageTextLayouter::FontHeight() const {
    const int height = font_ ? font_->Ascent() + font_->Descent() : 0;
    return height > 0 ? static_cast<float>(height) : 1.0f;
}

float MessageTextLayouter::Advance(char32_t code) const {
    Font::GlyphInfo info;
    // A character without a glyph still becomes a command, but takes no width.
    if (!font_ || !font_->GetGlyphInfo(info, code)) return 0.0f;
    return static_cast<float>(info.advance);
}

float MessageTextLayouter::GetBaseLine(float size) const {
    const float ascent = font_ ? static_cast<float>(font_->Ascent()) : 0.0f;
    // With ascent 80 and descent 20, size 30 puts the baseline at 80 * 30 / 100 = 24.
    return ascent * size / FontHeight();
}

template <class T>
T* MessageTextLayouter::Append() {
    // Placement new takes the memory from the arena. The list holds pointers, so sorting or
    // growing it never moves a command.
    T* command = new (buffer_) T;
    commands_.push_back(command);
    return command;
}

void MessageTextLayouter::OnBeginLayout() {
    Clear();
    penX_ = 0.0f;
    lineTop_ = 0.0f;
    t_ = t0_ = tmax_ = 0.0f;
    scale_ = 1.0f;
    color_ = defaultColor_;
    speed_ = defaultSpeed_;
    fade_ = defaultFade_;
    instant_ = false;
    event_ = false;
    lipSync_ = true;
    voiceVolume_ = 1.0f;
    lastVoice_ = 0;
    rubyOpen_ = false;
    rubyStart_ = 0;
    rubyPenX_ = 0.0f;
    rubyTime_ = 0.0f;
    section_ = 1;
    sync_ = 0;
}

void MessageTextLayouter::OnChar(char32_t code) {
    const float glyphAdvance = Advance(code);
    Char* c = Append<Char>();
    c->time = t_;
    c->code = code;
    c->noLineHead = IsNoLineHead(code);
    c->noLineTail = IsNoLineTail(code);
    // A ruby group breaks only before its first character.
    if (rubyOpen_ && commands_.size() - 1 > rubyStart_) c->noLineHead = 1;
    // This has to follow the ruby rule above: without kinsoku, ruby groups may be broken too.
    if (!config_.kinsoku) c->noLineHead = c->noLineTail = 0;
    // Scales the font so that ascent plus descent fill the text size: size 30 with a font height
    // of 60 gives 0.5 at scale 1.
    const float s = config_.fontSize / FontHeight() * scale_;
    c->scale = s;
    c->scaleX = config_.pitch * s;
    c->advance = c->scaleX * glyphAdvance;
    c->height = config_.fontSize * scale_;
    c->x = penX_;
    // Only the top of the line for now; NewLine adds the distance to the baseline once it knows
    // the tallest character.
    c->y = lineTop_;
    c->color = color_;
    c->fade = fade_;
    if (instant_) {
        c->fade = 0.0f;
    } else {
        // Time follows width, not the number of characters. The character already has its start
        // time, so the extra for a full stop or comma delays what comes next: at size 24 and speed
        // 50 a full stop adds 24 * 4 * 0.00125 = 0.12 seconds.
        t_ += c->advance * speed_;
        if (code == kFullStop) t_ += config_.fontSize * 4 * speed_;
        if (code == kComma) t_ += config_.fontSize * 2 * speed_;
    }
    penX_ += c->advance;
}

void MessageTextLayouter::OnBeginRuby() {
    if (rubyOpen_) return;
    rubyOpen_ = true;
    rubyStart_ = commands_.size();
    // CloseRuby subtracts these from the pen and the clock to get the width and duration of the
    // base text.
    rubyPenX_ = penX_;
    rubyTime_ = t_;
}

void MessageTextLayouter::OnEndRuby() {
    CloseRuby();
}

void MessageTextLayouter::OnRubyText(const std::string& text) {
    // Only stored here; CloseRuby places it once the extent of the base is known.
    rubyText_ = UTF::ToUTF32(text);
}

void MessageTextLayouter::CloseRuby() {
    // Waits, sections, voices and new lines all call this first, whether or not a group is open.
    // They must, since closing a group can move both the pen and the clock.
    if (!rubyOpen_) return;
    rubyOpen_ = false;
    if (rubyText_.empty()) return;

    const std::size_t baseEnd = commands_.size();
    std::size_t baseCount = 0;
    for (std::size_t i = rubyStart_; i < baseEnd; ++i) {
        if (Char* c = AsChar(commands_[i]); c && !c->ruby) ++baseCount;
    }
    if (baseCount == 0) return;  // nothing to stand over

    const float r = config_.rubySize / FontHeight();
    float rubyWidth = 0.0f;
    float rubyTime = 0.0f;
    for (char32_t code : rubyText_) {
        Char* c = Append<Char>();
        c->code = code;
        c->ruby = 1;
        c->scale = r;
        c->scaleX = r * config_.pitch;
        c->advance = c->scaleX * Advance(code);
        c->height = config_.rubySize;
        // The ruby is first set solid from the left edge of the base; one of the two branches
        // below then spreads the narrower of the two.
        c->x = rubyPenX_ + rubyWidth;
        c->y = lineTop_;
        c->time = rubyTime_ + rubyTime;
        c->color = color_;
        // Ruby over text that is shown at once is shown at once too.
        c->fade = instant_ ? 0.0f : fade_;
        rubyWidth += c->advance;
        if (!instant_) rubyTime += c->advance * speed_;
    }

    const float baseWidth = penX_ - rubyPenX_;
    const float baseTime = t_ - rubyTime_;
    if (rubyWidth > baseWidth) {
        // Spread the base evenly under the ruby: equal gaps before, between and after.
        const float n = static_cast<float>(baseCount + 1);
        // Two base characters 48 wide in all under ruby 60 wide: n is 3, they move by 4 and 8, and
        // three gaps of 4 result. The start times are spread in the same way.
        int k = 0;
        for (std::size_t i = rubyStart_; i < baseEnd; ++i) {
            Char* c = AsChar(commands_[i]);
            if (!c || c->ruby) continue;
            ++k;
            c->x += k * (rubyWidth - baseWidth) / n;
            c->time += k * (rubyTime - baseTime) / n;
        }
        // The ruby is the wider part, so the following text starts where and when the ruby ends.
        penX_ = rubyPenX_ + rubyWidth;
        t_ = rubyTime_ + rubyTime;
    } else {
        const float n = static_cast<float>(rubyText_.size() + 1);
        // Three ruby characters 30 wide in all over a base 50 wide: n is 4, they move by 5, 10 and
        // 15, which leaves four gaps of 5. The base, the pen and the clock keep their values.
        int k = 0;
        for (std::size_t i = baseEnd; i < commands_.size(); ++i) {
            Char* c = static_cast<Char*>(commands_[i]);
            ++k;
            c->x += k * (baseWidth - rubyWidth) / n;
            c->time += k * (baseTime - rubyTime) / n;
        }
    }
}

void MessageTextLayouter::OnNewLine() {
    CloseRuby();

    // Collects the base characters of the paragraph. Ruby and commands without a glyph are left
    // out, as no line may break at them.
    walk_.clear();
    for (std::size_t i = lineStart_; i < commands_.size(); ++i) {
        if (Char* c = AsChar(commands_[i]); c && !c->ruby) walk_.push_back(i);
    }
    // Make the rules transitive: a character that may not start a line glues the one before it,
    // and one that may not end a line glues the one after it.
    if (!walk_.empty()) {
        static_cast<Char*>(commands_[walk_.front()])->noLineHead = 0;
        // Afterwards the flags on both sides of each gap agree, so the wrapping below can test
        // noLineTail alone. In A「B」 the only gap left open is the one after A.
        for (std::size_t k = 1; k < walk_.size(); ++k) {
            Char* previous = static_cast<Char*>(commands_[walk_[k - 1]]);
            Char* current = static_cast<Char*>(commands_[walk_[k]]);
            if (current->noLineHead) {
                previous->noLineTail = 1;
            } else if (previous->noLineTail) {
                current->noLineHead = 1;
            }
        }
        static_cast<Char*>(commands_[walk_.back()])->noLineTail = 0;
    }

    if (config_.wordWrap && !walk_.empty()) {
        std::size_t begin = 0;
        while (begin < walk_.size()) {
            // W may change with every line (the message window indents quotes).
            const float width = config_.width;
            std::size_t stop = walk_.size();
            std::size_t candidate = begin;  // the walk position after the last breakable character
            for (std::size_t k = begin; k < walk_.size(); ++k) {
                const Char* c = static_cast<const Char*>(commands_[walk_[k]]);
                // With W = 400 a character may end as far as 420, but one that starts at 400 goes
                // to the next line.
                if (c->x >= width || c->x + c->advance > kOverflowRatio * width) {
                    stop = k;
                    break;
                }
                if (!c->noLineTail) candidate = k + 1;
            }
            if (stop == walk_.size()) {
                NewLine(static_cast<unsigned>(commands_.size()), true);
                break;
            }
            // If every gap in the line is glued, the line breaks at the overflowing character
            // regardless of the rules.
            std::size_t breakAt = candidate > begin ? candidate : stop;
            // Every line takes at least one character, or a character wider than the line would
            // never be placed.
            if (breakAt == begin) breakAt = begin + 1;
            if (breakAt >= walk_.size()) {
                NewLine(static_cast<unsigned>(commands_.size()), true);
                break;
            }
            // The index is that of the next line's first base character, so ruby, waits and voices
            // between the two stay on the line being closed. NewLine moves the rest back by the
            // line's extent, so the next round measures from the left edge again.
            NewLine(static_cast<unsigned>(walk_[breakAt]), false);
            begin = breakAt;
        }
    } else {
        // An empty paragraph also gets a line, which gives it its height.
        NewLine(static_cast<unsigned>(commands_.size()), true);
    }
    penX_ = 0.0f;
}

void MessageTextLayouter::NewLine(unsigned index, bool last) {
    const std::size_t end = std::min<std::size_t>(index, commands_.size());
    const float width = config_.width;
    const float ascent = font_ ? static_cast<float>(font_->Ascent()) : 0.0f;
    const float fontHeight = FontHeight();

    float right = 0.0f;
    float lineHeight = 0.0f;
    bool hasRuby = false;
    bool hasText = false;
    for (std::size_t i = lineStart_; i < end; ++i) {
        const Char* c = AsChar(commands_[i]);
        if (!c) continue;
        // Ruby counts towards the width of the line but not towards lineHeight, as its height is
        // added separately.
        right = std::max(right, c->x + c->advance);
        if (c->ruby) {
            hasRuby = true;
        } else {
            hasText = true;
            lineHeight = std::max(lineHeight, c->height);
        }
    }

    float rubyHeight = hasRuby || (config_.rubySpace && hasText) ? config_.rubySize : 0.0f;
    float lineWidth = right;
    float base = 0.0f;
    if (hasText) {
        if (right >= width && right > 0.0f) {
            // With right = 420 and W = 400, f is about 0.952. Positions, advances and glyph widths
            // shrink together, while the height stays.
            const float f = width / right;
            for (std::size_t i = lineStart_; i < end; ++i) {
                if (Char* c = AsChar(commands_[i])) {
                    c->x *= f;
                    c->advance *= f;
                    c->scaleX *= f;
                }
            }
            lineWidth = width;
        } else if (!last && config_.align == 0 && width - right < kJustifyRatio * width) {
            // With W = 400 and right = 390, a last character 20 wide moves from 370 to 370 * 380 /
            // 370 = 380 and so ends at 400. One at x = 0 stays there, and glyph widths do not
            // change.
            for (std::size_t i = lineStart_; i < end; ++i) {
                Char* c = AsChar(commands_[i]);
                // A character that alone spans the line stays where it is.
                if (c && right - c->advance > 0.0f) c->x = c->x * (width - c->advance) / (right - c->advance);
            }
            lineWidth = width;
        }
        float offset = 0.0f;
        if (config_.align == 3) offset = width - lineWidth;
        if (config_.align == 2) offset = (width - lineWidth) / 2;
        // The tallest character sets the baseline for the whole line, so mixed sizes stand on it
        // together. With ascent 80, descent 20, line height 30, ruby size 12 and spaceAbove 4,
        // ruby stands at 4 + 9.6 = 13.6 and text at 4 + 12 + 24 = 40.
        base = ascent * lineHeight / fontHeight;
        const float rubyBase = ascent * config_.rubySize / fontHeight;
        for (std::size_t i = lineStart_; i < end; ++i) {
            Char* c = AsChar(commands_[i]);
            if (!c) continue;
            c->x += offset;
            c->y += config_.spaceAbove + (c->ruby ? rubyBase : rubyHeight + base);
        }
    } else {
        // A line without text takes its height from the current text size, and ruby space only if
        // the configuration reserves it.
        rubyHeight = config_.rubySpace ? config_.rubySize : 0.0f;
        lineHeight = config_.fontSize * scale_;
        base = ascent * config_.fontSize / fontHeight;
    }

    const int lineNumber = static_cast<int>(lines_.size());
    // Waits, voices and other commands without a glyph get the line number too.
    for (std::size_t i = lineStart_; i < end; ++i) commands_[i]->line = lineNumber;
    LineInfo info;
    info.width = lineWidth;
    info.top = lineTop_;
    info.height = rubyHeight + lineHeight + config_.spaceAbove + config_.spaceBelow;
    info.baseline = base + rubyHeight + config_.spaceAbove;
    info.rubyHeight = rubyHeight;
    lines_.push_back(info);
    widest_ = std::max(widest_, lineWidth);
    // Ends at the bottom of this line, so no line spacing is counted below the last one.
    totalHeight_ = lineTop_ + info.height;

    const float advanceY = config_.lineSpacing + info.height;
    // The remaining characters still have their uncompressed positions, so the original right edge
    // is subtracted and not lineWidth: after a line with right = 420 the character at 420 lands on
    // 0.
    for (std::size_t i = end; i < commands_.size(); ++i) {
        if (Char* c = AsChar(commands_[i])) {
            c->x -= right;
            c->y += advanceY;
        }
    }
    penX_ -= right;
    lineTop_ += advanceY;
    lineStart_ = end;
}

void MessageTextLayouter::OnWaitKey() {
    CloseRuby();
    Wait* wait = Append<Wait>();
    // The wait comes after everything shown so far, even if OnResetTime moved the clock back: with
    // t_ at 1.5 and tmax_ at 2.0 it gets 2.0, and the following text starts at 2.001.
    wait->time = TimedCommandTime();
    tmax_ = 0.0f;
    t_ = t0_ = wait->time + kTimedStep;
}

void MessageTextLayouter::OnSection() {
    CloseRuby();
    Section* section = Append<Section>();
    section->time = TimedCommandTime();
    section->number = section_++;
    // No step is added here: text that starts at the same time stays behind the section because
    // the final sort is stable.
    t_ = t0_ = section->time;
    tmax_ = 0.0f;
}

void MessageTextLayouter::OnSync() {
    CloseRuby();
    Sync* sync = Append<Sync>();
    sync->time = TimedCommandTime();
    sync->number = sync_++;
    t_ = t0_ = sync->time + kTimedStep;
    tmax_ = 0.0f;
}

void MessageTextLayouter::OnPlayVoice(const std::string& name) {
    CloseRuby();
    Voice* voice = Append<Voice>();
    voice->time = TimedCommandTime();
    voice->name = name;
    voice->volume = voiceVolume_;
    voice->lipSync = lipSync_;
    voice->syncEnd = -1;
    // Lets OnVoiceSync find this command and fill in syncEnd.
    lastVoice_ = commands_.size() - 1;
    t_ = t0_ = voice->time;
    tmax_ = 0.0f;
}

void MessageTextLayouter::OnVoiceSync(int positionMs) {
    CloseRuby();
    const float time = TimedCommandTime();
    // Each mark closes the stretch before it. Marks at 800 and 2000 give the voice a syncEnd of
    // 800 and the first mark a length of 1200; the last keeps -1. The type tests are needed
    // because lastVoice_ is 0 before any voice, and that command may be a character.
    if (lastVoice_ < commands_.size()) {
        Command* previous = commands_[lastVoice_];
        if (previous->type == TYPE_VOICE) {
            static_cast<Voice*>(previous)->syncEnd = positionMs;
        } else if (previous->type == TYPE_VOICESYNC) {
            VoiceSync* mark = static_cast<VoiceSync*>(previous);
            mark->length = positionMs - mark->position;
        }
    }
    VoiceSync* mark = Append<VoiceSync>();
    mark->time = time;
    mark->position = positionMs;
    mark->length = -1;
    lastVoice_ = commands_.size() - 1;
    t_ = t0_ = time;
    tmax_ = 0.0f;
}

void MessageTextLayouter::OnEndLayout() {
    CloseRuby();
    // Added before the last line is closed, so that it belongs to that line.
    Wait* wait = Append<Wait>();
    wait->time = TimedCommandTime();
    wait->last = 1;
    wait->event = event_;
    OnNewLine();
    // Has to come last, since line breaking needs text order. A stable sort keeps that order among
    // commands with equal times, such as text shown at once.
    std::stable_sort(commands_.begin(), commands_.end(),
                     [](const Command* a, const Command* b) { return a->time < b->time; });
}

void MessageTextLayouter::OnWaitTime(int waitMs) {
    // An empty value means no pause.
    if (waitMs > 0) t_ += waitMs * 0.001f;
}

void MessageTextLayouter::OnResetTime() {
    // Remembers how far the clock got, then returns to the last synchronisation point, so that the
    // next text runs alongside the earlier text.
    tmax_ = std::max(tmax_, t_);
    t_ = t0_;
}

void MessageTextLayouter::OnBeginSkip() {
    // Until OnEndSkip, characters get no fade and do not advance the clock.
    instant_ = true;
}
void MessageTextLayouter::OnEndSkip() {
    instant_ = false;
}
void MessageTextLayouter::OnEventMode() {
    event_ = true;
}
void MessageTextLayouter::OnEnableLipSync() {
    lipSync_ = true;
}
void MessageTextLayouter::OnDisableLipSync() {
    lipSync_ = false;
}

void MessageTextLayouter::OnVoiceVolume(int percent) {
    // Values out of range mean full volume rather than the nearest limit, so -1 and 150 both give
    // 1.0.
    voiceVolume_ = percent >= 0 && percent <= 100 ? percent / 100.0f : 1.0f;
}

void MessageTextLayouter::OnTextSize(int percent) {
    scale_ = percent == -1 ? 1.0f : CalcScale(percent);
}
void MessageTextLayouter::OnTextColor(int colorCode) {
    // -1 has to be caught first, as CalcColor would turn it into a transparent colour.
    color_ = colorCode == -1 ? defaultColor_ : CalcColor(colorCode);
}
void MessageTextLayouter::OnTextSpeed(int speed) {
    // Without the test, -1 would be clamped to 0, the slowest speed.
    speed_ = speed == -1 ? defaultSpeed_ : CalcSpeed(speed);
}
void MessageTextLayouter::OnTextFade(int fadeMs) {
    // Other negative values give 0, which shows the text without a fade.
    fade_ = fadeMs == -1 ? defaultFade_ : CalcFade(fadeMs);
}

}  // namespace rinto
