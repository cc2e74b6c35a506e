/*
 * Defines the shared origin and the NaN-valued point meaning unset.
 */
#include "base/Point.h"

#include <limits>

namespace rinto {

const Point Point::Zero(0.0f, 0.0f);
const Point Point::Null(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN());

}  // namespace rinto
