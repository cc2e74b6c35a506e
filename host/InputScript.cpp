/*
 * Reads a text script of input events, each tied to a frame, and hands them out as the frames
 * come. Parse cuts each line into words, has ParseLine turn them into events and sorts the result
 * by frame. Take moves next_ forward through that sorted list, so an event is handed out once, and
 * TextAhead looks only at what lies beyond next_.
 */
#include "host/InputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string_view>
#include <vector>

#include "host/Files.h"

namespace host {
namespace {

// Several names may stand for one key. The lookup wants an exact match, so case counts.
const struct {
    const char* name;
    Key key;
} kKeyNames[] = {
    {"up", Key::Up},
    {"down", Key::Down},
    {"left", Key::Left},
    {"right", Key::Right},
    {"pageup", Key::PageUp},
    {"pagedown", Key::PageDown},
    {"enter", Key::Enter},
    {"space", Key::Space},
    {"escape", Key::Escape},
    {"backspace", Key::Backspace},
    {"ctrl", Key::Ctrl},
    {"delete", Key::Delete},
    {"tab", Key::Tab},
    {"home", Key::Home},
    {"end", Key::End},
    {"a", Key::A},
    {"h", Key::H},
    {"v", Key::V},
    {"mouse-right", Key::MouseRight},
    // What the game does with them.
    {"decide", Key::Enter},
    {"cancel", Key::Escape},
    {"skip", Key::Ctrl},
    {"auto", Key::A},
    {"hide", Key::H},
    {"voice", Key::V},
};

const struct {
    const char* name;
    TouchPhase phase;
} kPhases[] = {{"began", TouchPhase::Began},
               {"moved", TouchPhase::Moved},
               {"ended", TouchPhase::Ended},
               {"cancelled", TouchPhase::Cancelled}};

// The end offset lets a text event take the rest of the line as it was written, inner spaces
// included.
struct Word {
    std::string text;
    size_t end;  // offset in the line just after the word
};

std::vector<Word> SplitWords(const std::string& line) {
    std::vector<Word> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // False only when trailing spaces or a blank line leave nothing to take.
        if (i > start) words.push_back({line.substr(start, i - start), i});
    }
    return words;
}

// The number must fill the whole text: "12x", "+5", an empty string and a value out of range for T
// all fail.
template <typename T>
bool ParseWhole(const std::string& text, T* value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end;
}

bool ParseNumber(const std::string& text, float* value) {
    try {
        size_t used = 0;
        *value = std::stof(text, &used);
        // stof stops at the first character it cannot use, so "1.5x" is caught by the length. It
        // also accepts "inf" and "nan", which isfinite turns away. Text without a number, or one
        // too large, throws and ends in the catch.
        return used == text.size() && std::isfinite(*value);
    } catch (...) {
        return false;
    }
}

// Rejects overlong forms, surrogates and code points past U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        uint32_t point = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07;
        } else if (lead >= 0xE0) {
            length = 3;
            point = lead & 0x0F;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1F;
        } else if (lead >= 0x80) {
            // 80 to BF are continuation bytes without a lead, and C0 and C1 could only start
            // overlong forms.
            return false;
        }
        // Leads above F4 took the three-byte branch and are refused here, as is a sequence cut
        // short by the end of the text. The length test also keeps the loop below inside the text.
        if (lead > 0xF4 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E3 81 82 goes from 3 to C1 to 3042 in
            // hexadecimal.
            point = point << 6 | (next & 0x3F);
        }
        // A value that fits a shorter form is overlong: E0 80 80 decodes to 0, below the 800 where
        // three bytes begin. Two bytes need no test, because a lead from C2 gives at least 80.
        if ((length == 3 && point < 0x800) || (length == 4 && (point < 0x10000 || point > 0x10FFFF)) ||
            (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string Trim(std::string_view text) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// Appends the events of one line (a key press gives two) or answers why it cannot.
std::string ParseLine(const std::string& line, long frame, const std::vector<Word>& words,
                      std::vector<ScriptedEvent>* events) {
    ScriptedEvent event;
    event.frame = frame;
    // Parse calls this only with two words or more, so the verb is there.
    const std::string& verb = words[1].text;
    if (verb == "background" || verb == "foreground" || verb == "text-cancel") {
        if (words.size() != 2) return "'" + verb + "' takes nothing more";
        event.kind = verb == "background"   ? ScriptedEvent::Kind::Background
                     : verb == "foreground" ? ScriptedEvent::Kind::Foreground
                                            : ScriptedEvent::Kind::TextCancel;
        events->push_back(event);
        return {};
    }
    if (verb == "text") {
        event.kind = ScriptedEvent::Kind::Text;
        // Cut from the line and not joined from the words, so runs of spaces inside the text
        // survive. Nothing after the verb gives an empty text, which is accepted.
        event.text = Trim(std::string_view(line).substr(words[1].end));
        if (!IsValidUtf8(event.text)) return "the text is not UTF-8";
        events->push_back(event);
        return {};
    }
    if (verb == "wheel") {
        event.kind = ScriptedEvent::Kind::Wheel;
        if (words.size() != 3 || !ParseWhole(words[2].text, &event.notches) || event.notches == 0) {
            return "'wheel' wants a whole number of notches other than 0";
        }
        events->push_back(event);
        return {};
    }
    if (verb == "key") {
        if (words.size() != 3 && words.size() != 4) return "'key' wants a NAME and an optional down or up";
        const std::string& name = words[2].text;
        const auto* known = std::find_if(std::begin(kKeyNames), std::end(kKeyNames),
                                         [&name](const auto& entry) { return name == entry.name; });
        // This name gets its own answer, so it is tested before the general one for unknown keys.
        if (name == "backlog") return "no key is the backlog: it is the wheel turned up ('wheel 1')";
        if (known == std::end(kKeyNames)) return "unknown key '" + name + "'";
        event.key = known->key;
        const std::string how = words.size() == 4 ? words[3].text : "";
        if (!how.empty() && how != "down" && how != "up")
            return "a key goes 'down' or 'up', not '" + how + "'";
        // Without a fourth word both this block and the next run, giving a down and then an up on
        // the same frame. With "down" the key stays held until a later line releases it.
        if (how != "up") {
            event.kind = ScriptedEvent::Kind::KeyDown;
            events->push_back(event);
        }
        if (how != "down") {
            event.kind = ScriptedEvent::Kind::KeyUp;
            events->push_back(event);
        }
        return {};
    }
    const auto* phase = std::find_if(std::begin(kPhases), std::end(kPhases),
                                     [&verb](const auto& entry) { return verb == entry.name; });
    if (phase == std::end(kPhases)) return "unknown event '" + verb + "'";
    // The verbs left over are touches; the event keeps the kind it was created with, and its id
    // too when no fifth word follows.
    event.phase = phase->phase;
    if (words.size() != 4 && words.size() != 5) return "a touch wants X Y and an optional ID";
    if (!ParseNumber(words[2].text, &event.x) || !ParseNumber(words[3].text, &event.y)) {
        return "X and Y must be numbers";
    }
    if (words.size() == 5 && (!ParseWhole(words[4].text, &event.id) || event.id < 0)) {
        return "ID must be a whole number from 0";
    }
    events->push_back(event);
    return {};
}

}  // namespace

bool InputScript::Load(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!Files::ReadAll(path, &bytes)) {
        *error = "cannot read input script " + path;
        return false;
    }
    return Parse(std::string(bytes.begin(), bytes.end()), error);
}

bool InputScript::Parse(const std::string& text, std::string* error) {
    // Collected apart from events_, so a bad line leaves the script loaded before as it was.
    std::vector<ScriptedEvent> events;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        const size_t hash = line.find('#');
        // Cut before the split, so the word offsets fit the shortened line. A hash sign therefore
        // ends a text event's text as well.
        if (hash != std::string::npos) line.erase(hash);
        const std::vector<Word> words = SplitWords(line);
        // Blank and comment lines are skipped but already counted, so line numbers in errors match
        // the script.
        if (words.empty()) continue;

        std::string why;
        long frame = 0;
        if (!ParseWhole(words[0].text, &frame) || frame < 1) {
            why = "frame must be a whole number from 1";
        } else if (words.size() < 2) {
            why = "missing event";
        } else {
            why = ParseLine(line, frame, words, &events);
        }
        if (!why.empty()) {
            *error = "input script line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
    }
    // Lines may come in any frame order. A stable sort keeps events of one frame as written, so a
    // key's down stays ahead of its up.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
    events_ = std::move(events);
    next_ = 0;
    return true;
}

bool InputScript::TextAhead() const {
    // Starts at next_, so an answer already handed out by Take no longer counts.
    for (size_t i = next_; i < events_.size(); ++i) {
        const ScriptedEvent::Kind kind = events_[i].kind;
        if (kind == ScriptedEvent::Kind::Text || kind == ScriptedEvent::Kind::TextCancel) return true;
    }
    return false;
}

// Gives every event not yet taken that is due by this frame, including those of frames passed
// over. With events at 3, 5 and 9, a first Take(5) returns two and leaves next_ at the third;
// asking for 5 again returns nothing.
std::vector<ScriptedEvent> InputScript::Take(long frame) {
    std::vector<ScriptedEvent> due;
    while (next_ < events_.size() && events_[next_].frame <= frame) due.push_back(events_[next_++]);
    return due;
}

}  // namespace host
