/*
 * Collects errors in the shared list: with 200 entries in it, the next becomes the closing line
 * and later ones only set failed_.
 */
#include "snr/Diagnostics.h"

namespace rinto::tool::snr {

void Diagnostics::Error(const SourcePos& pos, const std::string& message) {
    if (list_.size() < kMaxErrors) {
        list_.push_back({pos, message});
    } else if (list_.size() == kMaxErrors) {
        list_.push_back({pos, "too many errors; stopping"});
    }
    failed_ = true;
}

}  // namespace rinto::tool::snr
