#include "host/InputScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "host/Files.h"

namespace host {

bool InputScript::Load(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!Files::ReadAll(path, &bytes)) {
        *error = "cannot read input script " + path;
        return false;
    }
    return Parse(std::string(bytes.begin(), bytes.end()), error);
}

bool InputScript::Parse(const std::string& text, std::string* error) {
    std::vector<ScriptedEvent> events;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        if (words.empty()) continue;

        auto fail = [&](const std::string& why) {
            *error = "input script line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        ScriptedEvent event;
        try {
            size_t used = 0;
            event.frame = std::stol(words[0], &used);
            if (used != words[0].size() || event.frame < 1) return fail("frame must be a whole number from 1");
        } catch (...) {
            return fail("frame must be a whole number from 1");
        }
        if (words.size() < 2) return fail("missing phase");
        const std::string& phase = words[1];
        if (phase == "background" || phase == "foreground") {
            if (words.size() != 2) return fail("'" + phase + "' takes no coordinates");
            event.kind = phase == "background" ? ScriptedEvent::Kind::Background : ScriptedEvent::Kind::Foreground;
            events.push_back(event);
            continue;
        }
        static const struct {
            const char* name;
            TouchPhase phase;
        } kPhases[] = {{"began", TouchPhase::Began},
                       {"moved", TouchPhase::Moved},
                       {"ended", TouchPhase::Ended},
                       {"cancelled", TouchPhase::Cancelled}};
        bool known = false;
        for (const auto& entry : kPhases) {
            if (phase == entry.name) {
                event.phase = entry.phase;
                known = true;
            }
        }
        if (!known) return fail("unknown phase '" + phase + "'");
        if (words.size() != 4 && words.size() != 5) return fail("a touch wants X Y and an optional ID");
        try {
            size_t usedX = 0;
            size_t usedY = 0;
            event.x = std::stof(words[2], &usedX);
            event.y = std::stof(words[3], &usedY);
            if (usedX != words[2].size() || usedY != words[3].size() || !std::isfinite(event.x) ||
                !std::isfinite(event.y)) {
                return fail("X and Y must be numbers");
            }
            if (words.size() == 5) {
                size_t usedId = 0;
                event.id = std::stoi(words[4], &usedId);
                if (usedId != words[4].size() || event.id < 0) return fail("ID must be a whole number from 0");
            }
        } catch (...) {
            return fail("X, Y and ID must be numbers");
        }
        events.push_back(event);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
    events_ = std::move(events);
    next_ = 0;
    return true;
}

std::vector<ScriptedEvent> InputScript::Take(long frame) {
    std::vector<ScriptedEvent> due;
    while (next_ < events_.size() && events_[next_].frame <= frame) due.push_back(events_[next_++]);
    return due;
}

}  // namespace host
