// The message window's layouter. The first paragraph of every message, up to the first `@r`, is
// the speaker's name: in the window layouts it becomes line 0, shown at once and centred in a
// line of at least kNameLineWidth; in the layouts without a window it is dropped. A body that
// opens with 「, 『 or （ hangs its wrapped lines under the character after the bracket until the
// paragraph in which the closing bracket appears.
#pragma once

#include "message/MessageLayer.h"
#include "message/MessageTextLayouter.h"
#include "message/QuoteIndent.h"

namespace rinto {

class MessageLayer::Layouter : public MessageTextLayouter {
public:
    static constexpr float kNameLineWidth = 334.0f;

    // `font` is normally g_sysFont; not owned.
    Layouter(LAYOUT layout, const Font* font, const Config& config, const DefaultParam& defaults);

    void OnBeginLayout() override;
    void OnChar(char32_t code) override;
    void OnNewLine() override;
    void OnBeginRuby() override;
    void OnEndRuby() override;
    void NewLine(unsigned index, bool last) override;

private:
    bool InName() const { return paragraph_ == 0; }
    bool HasNameLine() const { return layout_ == LAYOUT_WINDOW0 || layout_ == LAYOUT_WINDOW1; }

    LAYOUT layout_;
    float width_;  // the configured W, restored for every message
    int paragraph_ = 0;
    int paragraphChars_ = 0;
    QuoteIndent quote_;
};

}  // namespace rinto
