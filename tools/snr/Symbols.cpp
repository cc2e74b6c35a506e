/*
 * Resolves scenario names and subroutine arguments, and picks registers for variables from the set
 * of taken ones.
 */
#include "snr/Symbols.h"

#include <algorithm>

namespace rinto::tool::snr {

Symbols::Symbols() {
    symbols_["selector"] = {SymbolKind::VAR, 0, "", {}};
    used_.insert(0);
}

const Symbol* Symbols::Find(const std::string& name) const {
    auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : &it->second;
}

int Symbols::FindArg(const std::string& name) const {
    if (!args_) return -1;
    auto it = std::find(args_->begin(), args_->end(), name);
    return it == args_->end() ? -1 : static_cast<int>(it - args_->begin());
}

// Only searches: the same register comes back until UseRegister marks it, and the search never
// moves back.
int Symbols::NextFreeRegister() {
    while (used_.count(nextRegister_)) ++nextRegister_;
    return nextRegister_;
}

}  // namespace rinto::tool::snr
