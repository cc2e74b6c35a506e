// What a player sees and hears of a story at one moment, as named values, so that the screen
// a load rebuilds can be compared with the one live play showed: the screen layer, both pages
// and every layer on them (kind, sub-z and where each property is going), the message window
// and choice layer properties, the music and every looping effect; optionally the message shown
// (its layout and the place of every character) and the choices offered.
//
// Property values are taken where their movers end, not where they stand: a load restores the
// ends at once, live play may still be on the way. GL thread only.
#pragma once

#include <string>
#include <vector>

#include "adv/ADV.h"

namespace rinto {

class ScreenSignature {
public:
    // `withWindow` adds the message and the choices (at a choice; a chapter start's load shows
    // no message of its own).
    static ScreenSignature Capture(ADV& scene, bool withWindow);

    // Empty when both hold the same; otherwise the first difference, in words.
    std::string Diff(const ScreenSignature& rebuilt) const;
    size_t Size() const { return values_.size(); }

private:
    struct Value {
        std::string name;
        std::string value;
    };

    void Add(std::string name, std::string value) { values_.push_back({std::move(name), std::move(value)}); }
    void AddNumber(std::string name, double value);
    void AddLayer(const std::string& name, const Layer* layer);

    std::vector<Value> values_;
};

}  // namespace rinto
