#include "base/Rect.h"

#include <limits>

namespace rinto {

// Spelled out rather than copied from Point::Null and Size::Null: statics of different files are
// initialised in no fixed order.
const Rect Rect::Null(Point(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()),
                      Size(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()));

}  // namespace rinto
