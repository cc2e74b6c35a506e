// The content of a one-line edit field: code points with a caret between them, the input
// method's composition (not yet part of the text, shown at the caret) and a limit counted in code
// points, so that a name of four characters is four whatever their UTF-8 length. No GL, no SDL.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host {

class TextField {
public:
    // `maxLength` <= 0: no limit.
    explicit TextField(int maxLength = 0);

    // Replaces the whole text (clipped to the limit, control characters dropped) and puts the
    // caret at its end; the composition ends.
    void SetText(const std::string& utf8);
    std::string Text() const;
    std::string TextBeforeCaret() const;
    std::string TextAfterCaret() const;
    // Code points.
    size_t Length() const { return codes_.size(); }
    size_t Caret() const { return caret_; }
    int MaxLength() const { return maxLength_; }
    bool Empty() const { return codes_.empty(); }

    // Typed or pasted text at the caret: control characters (line breaks, tabs) are dropped and
    // what goes past the limit is cut off. Ends the composition. Returns the code points taken.
    size_t Insert(const std::string& utf8);
    // The code point before / after the caret; false when there is none.
    bool Backspace();
    bool Delete();
    // By `codes` code points, stopping at either end.
    void MoveCaret(int codes);
    void CaretToStart() { caret_ = 0; }
    void CaretToEnd() { caret_ = codes_.size(); }

    // What the input method is composing; empty ends it.
    void SetComposition(const std::string& utf8);
    const std::string& Composition() const { return composition_; }
    bool Composing() const { return !composition_.empty(); }

private:
    std::vector<char32_t> codes_;
    size_t caret_ = 0;
    int maxLength_;
    std::string composition_;
};

// UTF-8 of code points; a code outside Unicode or a surrogate becomes U+FFFD.
std::string EncodeUtf8(const std::vector<char32_t>& codes);

}  // namespace host
