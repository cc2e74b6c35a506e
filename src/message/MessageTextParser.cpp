/*
 * Walks marked-up UTF-8 text once from front to back and turns it into layouter events. Parse
 * reads one code point at a time through a cursor, and ParseCommand and the two argument readers
 * move that same cursor, so what they consume is not shown as text. Events pass through the
 * virtual hooks at the end, whose defaults forward them unchanged. A code of 0 marks the end of
 * the text; meeting it inside a command or substitution stops the loop, and the layout is still
 * closed.
 */
#include "message/MessageTextParser.h"

#include <climits>
#include <cstring>

#include "base/UTF.h"
#include "message/TextLayouter.h"

namespace rinto {
namespace {

// U+FF61..U+FF9F in order.
constexpr char32_t kHalfWidthTable[] =
    U"。「」、…をぁぃぅぇぉゃゅょっー"
    U"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん"
    U"！？";
// The terminating null is taken off, leaving 63 entries. HanToZen indexes the table with no check
// beyond its range test, so one character too few would read past the readings.
static_assert(sizeof(kHalfWidthTable) / sizeof(char32_t) - 1 == 0xFF9F - 0xFF61 + 1);

constexpr char32_t kPrivateSpace = 0xF8F0;
constexpr char32_t kIdeographicSpace = 0x3000;

// A byte that is no digit gives 0 but still takes up a place: `$1G2.` reads as 0x102, which is
// 258.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

int DecimalDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

}  // namespace

MessageTextParser::PronounDelegate::~PronounDelegate() = default;

// The delegate is kept as a bare pointer, so it has to outlive a Parse that meets a `%`.
MessageTextParser::MessageTextParser(const std::string& text, PronounDelegate* delegate)
    : text_(text), delegate_(delegate) {}

char32_t HanToZen(char32_t code) {
    if (code >= 0xFF61 && code <= 0xFF9F) return kHalfWidthTable[code - 0xFF61];
    if (code == kPrivateSpace) return kIdeographicSpace;
    return code;
}

// Searching bytes is enough because an ASCII full stop cannot occur inside a multi-byte UTF-8
// sequence. The search covers the whole rest of the text, so an argument lacking its own stop runs
// on to the next one, however far away.
int MessageTextParser::ReadValue(const char*& cursor) {
    const char* stop = std::strchr(cursor, '.');
    if (!stop) return -1;
    const char* p = cursor;
    cursor = stop + 1;
    // Tested before `$` is looked at, so `$.` does not count as empty: no digits follow and the
    // result is 0.
    if (p == stop) return -1;

    int base = 10;
    int (*digit)(char) = DecimalDigit;
    if (*p == '$') {
        base = 16;
        digit = HexDigit;
        ++p;
    }
    // Accumulated wide so that a long run of digits saturates instead of overflowing.
    long long value = 0;
    for (; p < stop; ++p) {
        value = value * base + digit(*p);
        // INT_MAX times 16 plus 15 still fits a long long, and a further digit is clamped again,
        // so the result stays at INT_MAX.
        if (value > INT_MAX) value = INT_MAX;
    }
    return static_cast<int>(value);
}

// Takes the bytes as they stand, without mapping or markup, so a name cannot itself contain a full
// stop. Empty and unterminated arguments both give an empty string; they differ in whether the
// cursor has moved.
std::string MessageTextParser::ReadString(const char*& cursor) {
    const char* stop = std::strchr(cursor, '.');
    if (!stop) return std::string();
    std::string result(cursor, stop);
    cursor = stop + 1;
    return result;
}

void MessageTextParser::Parse(TextLayouter* layouter) {
    layouter->OnBeginLayout();
    const char* cursor = text_.c_str();
    while (char32_t code = UTF::Read(&cursor)) {
        if (code == kPrivateSpace) {
            OnChar(layouter, kIdeographicSpace);
            continue;
        }
        // Mapping comes before the markup tests but touches neither `@` nor `%`. The characters
        // that ParseCommand reads itself do not pass through here.
        code = HanToZen(code);
        if (code == '@') {
            // The break leads to OnEndLayout, so a begun layout is closed even when the text stops
            // right after an `@`.
            if (!ParseCommand(layouter, cursor)) break;
        } else if (code == '%' && delegate_) {
            const char32_t selector = UTF::Read(&cursor);
            if (!selector) break;
            // Substituted text is shown as it is: no mapping, no markup.
            for (char32_t c : UTF::ToUTF32(delegate_->Transform(this, selector))) OnChar(layouter, c);
        } else {
            OnChar(layouter, code);
        }
    }
    layouter->OnEndLayout();
}

// The cursor stands just after the `@`. With no full stop in the rest of the text a reader leaves
// it in place, so `@z12` at the very end reports -1 and then shows `12` as ordinary characters.
bool MessageTextParser::ParseCommand(TextLayouter* layouter, const char*& cursor) {
    const char32_t command = UTF::Read(&cursor);
    switch (command) {
        case 0:
            return false;
        case 'r':
            OnNewLine(layouter);
            break;
        case 'k':
            OnWaitKey(layouter);
            break;
        case 'e':
            OnEventMode(layouter);
            break;
        case 'z':
            OnTextSize(layouter, ReadValue(cursor));
            break;
        case 'c':
            OnTextColor(layouter, ReadValue(cursor));
            break;
        case 's':
            OnTextSpeed(layouter, ReadValue(cursor));
            break;
        case 'a':
            OnTextFade(layouter, ReadValue(cursor));
            break;
        case 'w':
            OnWaitTime(layouter, ReadValue(cursor));
            break;
        case 't':
            OnResetTime(layouter);
            break;
        case '|':
            OnSection(layouter);
            break;
        case 'y':
            OnSync(layouter);
            break;
        case '[':
            OnBeginSkip(layouter);
            break;
        case ']':
            OnEndSkip(layouter);
            break;
        case '+':
            OnEnableLipSync(layouter);
            break;
        case '-':
            OnDisableLipSync(layouter);
            break;
        case 'o':
            OnVoiceVolume(layouter, ReadValue(cursor));
            break;
        case 'v':
            OnPlayVoice(layouter, ReadString(cursor));
            break;
        case 'x':
            OnVoiceSync(layouter, ReadValue(cursor));
            break;
        case 'b':
            OnRubyText(layouter, ReadString(cursor));
            break;
        case '<':
            OnBeginRuby(layouter);
            break;
        case '>':
            OnEndRuby(layouter);
            break;
        case 'U': {
            // An empty or unterminated argument names no character, so nothing is shown for it.
            const int code = ReadValue(cursor);
            // The code goes out unmapped: `@U$3042.` shows あ, and a half-width katakana code stays
            // half-width.
            if (code >= 0) OnChar(layouter, static_cast<char32_t>(code));
            break;
        }
        default:
            // A character that names no command is shown itself, which is how `@@` writes an at
            // sign and `@%` a percent sign that starts no substitution.
            OnChar(layouter, command);
            break;
    }
    return true;
}

// Gets mapped text, substituted text, `@U` codes and characters escaped by `@` alike, so an
// override cannot tell them apart.
void MessageTextParser::OnChar(TextLayouter* layouter, char32_t code) {
    layouter->OnChar(code);
}
void MessageTextParser::OnNewLine(TextLayouter* layouter) {
    layouter->OnNewLine();
}
void MessageTextParser::OnWaitKey(TextLayouter* layouter) {
    layouter->OnWaitKey();
}
void MessageTextParser::OnEventMode(TextLayouter* layouter) {
    layouter->OnEventMode();
}
// As with the other numeric hooks, the number arrives without a range check and is -1 for an empty
// or unterminated argument.
void MessageTextParser::OnTextSize(TextLayouter* layouter, int percent) {
    layouter->OnTextSize(percent);
}
void MessageTextParser::OnTextColor(TextLayouter* layouter, int colorCode) {
    layouter->OnTextColor(colorCode);
}
void MessageTextParser::OnTextSpeed(TextLayouter* layouter, int speed) {
    layouter->OnTextSpeed(speed);
}
void MessageTextParser::OnTextFade(TextLayouter* layouter, int fadeMs) {
    layouter->OnTextFade(fadeMs);
}
void MessageTextParser::OnWaitTime(TextLayouter* layouter, int waitMs) {
    layouter->OnWaitTime(waitMs);
}
void MessageTextParser::OnResetTime(TextLayouter* layouter) {
    layouter->OnResetTime();
}
void MessageTextParser::OnSection(TextLayouter* layouter) {
    layouter->OnSection();
}
void MessageTextParser::OnSync(TextLayouter* layouter) {
    layouter->OnSync();
}
void MessageTextParser::OnBeginSkip(TextLayouter* layouter) {
    layouter->OnBeginSkip();
}
void MessageTextParser::OnEndSkip(TextLayouter* layouter) {
    layouter->OnEndSkip();
}
void MessageTextParser::OnEnableLipSync(TextLayouter* layouter) {
    layouter->OnEnableLipSync();
}
void MessageTextParser::OnDisableLipSync(TextLayouter* layouter) {
    layouter->OnDisableLipSync();
}
void MessageTextParser::OnVoiceVolume(TextLayouter* layouter, int percent) {
    layouter->OnVoiceVolume(percent);
}
// The name may be empty; it is forwarded all the same, and the layouter decides what that means.
void MessageTextParser::OnPlayVoice(TextLayouter* layouter, const std::string& name) {
    layouter->OnPlayVoice(name);
}
void MessageTextParser::OnVoiceSync(TextLayouter* layouter, int positionMs) {
    layouter->OnVoiceSync(positionMs);
}
void MessageTextParser::OnRubyText(TextLayouter* layouter, const std::string& text) {
    layouter->OnRubyText(text);
}
void MessageTextParser::OnBeginRuby(TextLayouter* layouter) {
    layouter->OnBeginRuby();
}
void MessageTextParser::OnEndRuby(TextLayouter* layouter) {
    layouter->OnEndRuby();
}

}  // namespace rinto
