/*
 * Defines the shared zero size and the NaN-filled one that IsNull recognises.
 */
#include "base/Size.h"

#include <limits>

namespace rinto {

const Size Size::Empty(0.0f, 0.0f);
const Size Size::Null(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN());

}  // namespace rinto
