#include "base/Rect.h"

#include <limits>

namespace rinto {

// Spelled out rather than taken from Point::Null and Size::Null: the order in which statics of
// different files are initialised is unspecified.
const Rect Rect::Null(Point(std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::quiet_NaN()),
                      Size(std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::quiet_NaN()));

}  // namespace rinto
