/*
 * Copies the layer through its Layer base, since NullLayer adds no state of its own.
 */
#include "layers/NullLayer.h"

namespace rinto {

std::unique_ptr<Layer> NullLayer::Clone() const {
    return std::make_unique<NullLayer>(this);
}

}  // namespace rinto
