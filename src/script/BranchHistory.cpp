/*
 * Packs scenario values into a bit stream without a count or a type mark, so a reader must make
 * the matching Read calls in the order of the writes.
 */
#include "script/BranchHistory.h"

#include "base/BitStream.h"

namespace rinto {

BranchHistory::BranchHistory(BitStream& stream) : stream_(&stream) {}

void BranchHistory::WriteSystemValue(int value) {
    // Most system values are flags, so 0 and 1 get the short form.
    if (value == 0 || value == 1) {
        stream_->WriteBit(true);
        stream_->WriteBit(value == 1);
    } else {
        stream_->WriteBit(false);
        // Sixteen bits are kept, so a value outside -32768 to 32767 reads back changed.
        stream_->WriteInt(16, value);
    }
}

int BranchHistory::ReadSystemValue() {
    if (stream_->ReadBit()) return stream_->ReadBit() ? 1 : 0;
    return stream_->ReadIntSigned(16);
}

void BranchHistory::WriteSelectItem(int index) {
    stream_->WriteInt(4, index);
}

int BranchHistory::ReadSelectItem() {
    return stream_->ReadInt(4);
}

}  // namespace rinto
