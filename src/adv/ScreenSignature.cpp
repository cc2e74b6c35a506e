/*
 * Flattens what the scene holds at one moment into an ordered list of name and text pairs, and
 * compares two such lists. Capture walks the scene in a fixed order, and AddLayer and AddNumber
 * reduce what it meets to text through Add. A missing layer, music or loop is entered as "none",
 * so absence is compared as well. Diff matches entries by name, so each name must occur once in a
 * capture, and the mismatch it reports is the first in capture order.
 */
#include "adv/ScreenSignature.h"

#include <cstdio>
#include <map>
#include <typeinfo>

#include "layers/Layer.h"
#include "layers/LayerAllocator.h"
#include "layers/LayerGroup.h"
#include "layers/ScreenLayer.h"
#include "message/MessageLayer.h"
#include "message/SelectLayer.h"
#include "sound/BGMPlayer.h"
#include "sound/SEPlayer.h"

namespace rinto {
namespace {

constexpr int kSEChannels = 32;

}  // namespace

// Rounding to three decimals hides small float noise: 0.50004 and 0.5 both become "0.500" and
// compare equal.
void ScreenSignature::AddNumber(std::string name, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    Add(std::move(name), text);
}

// A null layer gives one "none" entry, while a present one also gives its sub-z and properties. A
// layer missing on one side therefore shows up at the entry with the plain name, before its
// properties are reached.
void ScreenSignature::AddLayer(const std::string& name, const Layer* layer) {
    if (!layer) {
        Add(name, "none");
        return;
    }
    // Through the dereference typeid reports the dynamic type of a polymorphic layer. The text of
    // name() is up to the compiler, so it suits a comparison within one build, not storage.
    Add(name, typeid(*layer).name());
    Add(name + " sub-z", std::to_string(layer->GetSubZ()));
    for (int i = 0; i < Layer::PROP_COUNT; ++i)
        AddNumber(name + " property " + std::to_string(i), layer->GetProperty(i)->GetTargetPos());
}

ScreenSignature ScreenSignature::Capture(ADV& scene, bool withWindow) {
    ScreenSignature signature;
    signature.AddLayer("screen layer", scene.GetScreenLayer());
    for (auto [page, group] :
         {std::pair{"front page", scene.GetFrontLayer()}, std::pair{"back page", scene.GetBackLayer()}}) {
        signature.AddLayer(page, group);
        // A null page group still writes "none" for each slot, so the slot names exist in any
        // capture.
        for (int slot = 0; slot < LayerAllocator::kSlots; ++slot)
            signature.AddLayer(std::string(page) + " slot " + std::to_string(slot),
                               group ? group->GetLayer(slot) : nullptr);
    }
    for (int i = 0; i < Layer::PROP_COUNT; ++i) {
        signature.AddNumber("message window property " + std::to_string(i),
                            scene.GetMessageLayer()->GetProperty(i)->GetTargetPos());
        signature.AddNumber("choice layer property " + std::to_string(i),
                            scene.GetSelectLayer()->GetProperty(i)->GetTargetPos());
    }
    int music = -1;
    // Also the output variable for the effect loops below, which is harmless because the music
    // volume is already stored as text by then.
    float volume = 0.0f;
    if (g_bgmPlayer && g_bgmPlayer->GetPlaying(music, volume)) {
        signature.Add("music", std::to_string(music));
        signature.AddNumber("music volume", volume);
    } else {
        signature.Add("music", "none");
    }
    for (int bank = 0; bank < kSEChannels; ++bank) {
        int sound = -1;
        float pan = 0.0f;
        const std::string name = "looping effect " + std::to_string(bank);
        if (scene.GetSEPlayer().GetLoop(bank, sound, volume, pan)) {
            signature.Add(name, std::to_string(sound));
            signature.AddNumber(name + " volume", volume);
            signature.AddNumber(name + " pan", pan);
        } else {
            signature.Add(name, "none");
        }
    }
    if (!withWindow) return signature;
    const MessageLayer* message = scene.GetMessageLayer();
    signature.Add("message layout", std::to_string(message->GetOption().layout));
    signature.Add("message alignment", std::to_string(message->GetOption().align));
    signature.Add("message read flag", std::to_string(message->GetOption().id));
    signature.Add("message characters", std::to_string(message->GetChars().size()));
    for (size_t i = 0; i < message->GetChars().size(); ++i) {
        const MessageLayer::Char& c = message->GetChars()[i];
        char text[64];
        std::snprintf(text, sizeof text, "line %d at %.1f, %.1f", c.line, c.x, c.y);
        signature.Add("message character " + std::to_string(i), text);
    }
    const auto& items = scene.GetSelectLayer()->GetItems();
    signature.Add("choices", std::to_string(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        signature.Add("choice " + std::to_string(i), "item " + std::to_string(items[i]->index));
    return signature;
}

// Values of this signature are looked up by name in the other, so the order of the rebuilt list
// does not matter. The map points into rebuilt, which outlives it.
std::string ScreenSignature::Diff(const ScreenSignature& rebuilt) const {
    std::map<std::string, const std::string*> theirs;
    for (const Value& value : rebuilt.values_) theirs[value.name] = &value.value;
    for (const Value& value : values_) {
        auto found = theirs.find(value.name);
        const std::string other = found == theirs.end() ? "nothing" : *found->second;
        if (other != value.value) return value.name + ": live " + value.value + ", rebuilt " + other;
    }
    // Reached only when each live value has an equal counterpart, so differing sizes mean extra
    // names in rebuilt, such as 12 against 10.
    if (rebuilt.values_.size() != values_.size()) return "the rebuilt screen holds more than live play's";
    return "";
}

}  // namespace rinto
