/*
 * Tracks one opening bracket through the states opened, indenting and closed, shifting finished
 * lines and narrowing the caller's width to match. OnBodyChar must see a paragraph's characters
 * before OnLine gets its lines.
 */
#include "message/QuoteIndent.h"

namespace rinto {

void QuoteIndent::Reset() {
    quote_ = QUOTE_NONE;
    closing_ = 0;
    indent_ = 0.0f;
}

void QuoteIndent::OnBodyChar(char32_t code, bool opensBody, float& width) {
    if (opensBody && (code == 0x300C || code == 0x300E || code == 0xFF08)) {
        // Gives back the width an earlier hang still holds before its indent is forgotten.
        width += indent_;
        quote_ = QUOTE_OPENED;
        closing_ = code + 1;  // 」, 』, ）
        indent_ = 0.0f;
    }
    if (quote_ != QUOTE_NONE && code == closing_) quote_ = QUOTE_CLOSED;
}

void QuoteIndent::OnLine(const std::vector<MessageTextLayouter::Command*>& commands, size_t first, size_t end,
                         float& width) {
    using Char = MessageTextLayouter::Char;
    switch (quote_) {
        case QUOTE_INDENTING:
        case QUOTE_CLOSED:
            // For a quote closed within its first paragraph indent_ is still 0, so nothing shifts
            // and the width stays.
            for (size_t i = first; i < end; ++i) {
                if (commands[i]->type == MessageTextLayouter::TYPE_CHAR)
                    static_cast<Char*>(commands[i])->x += indent_;
            }
            if (quote_ == QUOTE_CLOSED) {
                width += indent_;
                indent_ = 0.0f;
                quote_ = QUOTE_NONE;
            }
            break;
        case QUOTE_OPENED:
            // The opening bracket's own width is the hang.
            for (size_t i = first; i < end; ++i) {
                if (commands[i]->type != MessageTextLayouter::TYPE_CHAR) continue;
                const Char* c = static_cast<const Char*>(commands[i]);
                if (c->ruby) continue;
                indent_ = c->advance;
                break;
            }
            // The opening line itself is not shifted. With a bracket 50 wide, later lines move
            // right by 50 and have 50 less room.
            width -= indent_;
            quote_ = QUOTE_INDENTING;
            break;
        case QUOTE_NONE:
            break;
    }
}

}  // namespace rinto
