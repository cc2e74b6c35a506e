// The values that make one run of the scenario unique, in the order the scenario asks for
// them: SGET results and the items taken at SELECT. Writing them during play and reading
// them back during a replay reproduces the same path (the machine is otherwise
// deterministic for a selector and a seed). The bytes are GameData's history.
//
// Entry sizes are part of the save format: a system value of 0 or 1 is 2 bits (1, value),
// any other 17 bits (0, then 16 bits read back sign-extended); a selected item is 4 bits.
#pragma once

namespace rinto {

class BitStream;

class BranchHistory {
public:
    // The stream is not owned and must outlive this object; entries start at its offset.
    explicit BranchHistory(BitStream& stream);

    void WriteSystemValue(int value);
    int ReadSystemValue();
    // index among the shown (enabled) items, 0-15.
    void WriteSelectItem(int index);
    int ReadSelectItem();

private:
    BitStream* stream_;
};

}  // namespace rinto
