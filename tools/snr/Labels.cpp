/*
 * Writes 32-bit jump targets for labels whose place may still be unknown: New hands out an index,
 * and a target used too early is a zero word that Place overwrites later.
 */
#include "snr/Labels.h"

#include "script/ScriptFormat.h"
#include "snr/SnrWriter.h"

namespace rinto::tool::snr {

int Labels::New() {
    labels_.emplace_back();
    return static_cast<int>(labels_.size() - 1);
}

void Labels::Place(int label) {
    labels_[label].offset = writer_.Here();
    for (uint32_t at : labels_[label].fixups) writer_.Patch32(at, writer_.Here());
    labels_[label].fixups.clear();
}

void Labels::EmitTarget(int label) {
    if (labels_[label].offset >= 0) {
        writer_.Emit32(static_cast<uint32_t>(labels_[label].offset));
    } else {
        // Here() is read before the word goes out, so the fixup marks where that word starts.
        labels_[label].fixups.push_back(writer_.Here());
        writer_.Emit32(0);
    }
}

void Labels::EmitJump(int label) {
    writer_.Emit8(rinto::snr::OP_JMP);
    EmitTarget(label);
}

}  // namespace rinto::tool::snr
