/*
 * Anchors the interface's virtual destructor in a single translation unit.
 */
#include "message/TextLayouter.h"

namespace rinto {

TextLayouter::~TextLayouter() = default;

}  // namespace rinto
