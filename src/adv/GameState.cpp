/*
 * Puts a game state into its empty form, zeroing it whole and then setting the fields whose empty
 * value is not zero.
 */
#include "adv/GameState.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace rinto {

static_assert(std::is_trivially_copyable_v<ADV::GameState>, "GameState is copied whole into snapshots");

void ADV::GameState::ResetProperties(int (&properties)[kProperties]) {
    for (int i = 0; i < kProperties; ++i) {
        // Rounds to the nearest integer, where a plain cast would cut 0.9 to 0.
        properties[i] = static_cast<int>(std::lround(Layer::GetDefaultPropertyValue(i)));
    }
}

void ADV::GameState::Clear() {
    // Has to come first, as it would wipe the ids of -1 and the property defaults set below.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    allocator.Clear();
    event = -1;
    ResetProperties(screenProperties);
    ResetProperties(frontProperties);
    ResetProperties(backProperties);
    ResetProperties(windowProperties);
    for (LayerSlot& slot : slots) {
        for (LayerRecord* record : {&slot.front, &slot.back}) {
            record->type = -1;
            ResetProperties(record->properties);
        }
    }
    bgm.id = -1;
    for (SEChannel& channel : se) channel.id = -1;
    for (SaveInfo& info : saveInfo) info.pending = info.current = "";
}

}  // namespace rinto
