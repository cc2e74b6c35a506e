/*
 * Keeps the edited text as a vector of code points with a caret index between 0 and its length,
 * converting from and to UTF-8 at the edges. SetText empties the state and goes through Insert, so
 * filtering, the limit and the caret's advance live in one place. The composition is held apart as
 * UTF-8 and counts toward neither the length nor the limit until a caller inserts it.
 */
#include "host/TextField.h"

#include <algorithm>

#include "host/FontRasterizer.h"

namespace host {
namespace {

bool IsControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

std::vector<char32_t> Printable(const std::string& utf8) {
    std::vector<char32_t> codes = DecodeUtf8(utf8);
    std::erase_if(codes, IsControl);
    return codes;
}

}  // namespace

TextField::TextField(int maxLength) : maxLength_(maxLength) {}

void TextField::SetText(const std::string& utf8) {
    codes_.clear();
    caret_ = 0;
    composition_.clear();
    Insert(utf8);
}

std::string TextField::Text() const {
    return EncodeUtf8(codes_);
}

std::string TextField::TextBeforeCaret() const {
    return EncodeUtf8(std::vector<char32_t>(codes_.begin(), codes_.begin() + static_cast<long>(caret_)));
}

std::string TextField::TextAfterCaret() const {
    return EncodeUtf8(std::vector<char32_t>(codes_.begin() + static_cast<long>(caret_), codes_.end()));
}

size_t TextField::Insert(const std::string& utf8) {
    // Decoded first: `utf8` may be the composition itself.
    std::vector<char32_t> codes = Printable(utf8);
    composition_.clear();
    if (maxLength_ > 0) {
        const size_t room = codes_.size() < static_cast<size_t>(maxLength_)
                                ? static_cast<size_t>(maxLength_) - codes_.size()
                                : 0;
        // With a limit of 4 and 3 code points held, inserting 3 more takes the first and returns
        // 1; the text already held stays whole.
        if (codes.size() > room) codes.resize(room);
    }
    codes_.insert(codes_.begin() + static_cast<long>(caret_), codes.begin(), codes.end());
    caret_ += codes.size();
    return codes.size();
}

bool TextField::Backspace() {
    if (caret_ == 0) return false;
    // Stepped back first, so the caret names the code point to erase and is still valid
    // afterwards.
    --caret_;
    codes_.erase(codes_.begin() + static_cast<long>(caret_));
    return true;
}

bool TextField::Delete() {
    if (caret_ >= codes_.size()) return false;
    codes_.erase(codes_.begin() + static_cast<long>(caret_));
    return true;
}

void TextField::MoveCaret(int codes) {
    // Signed, so the sum can drop below zero before the clamp: caret 1 moved by -3 gives -2, then
    // 0.
    const long moved = static_cast<long>(caret_) + codes;
    caret_ = static_cast<size_t>(std::clamp(moved, 0L, static_cast<long>(codes_.size())));
}

void TextField::SetComposition(const std::string& utf8) {
    composition_ = EncodeUtf8(Printable(utf8));
}

std::string EncodeUtf8(const std::vector<char32_t>& codes) {
    std::string out;
    out.reserve(codes.size() * 3);
    for (char32_t code : codes) {
        // Replaced before the length is chosen, so the substitute goes out as three bytes.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = U'\uFFFD';
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            // U+3042 becomes E3 81 82: the top 4 bits, then two groups of 6.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

}  // namespace host
