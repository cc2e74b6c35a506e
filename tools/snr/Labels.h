// Jump targets of the code being written. A label may be used before it is placed: the
// target words written for it are patched when it is placed.
#pragma once

#include <cstdint>
#include <vector>

namespace rinto::tool::snr {

class SnrWriter;

class Labels {
public:
    explicit Labels(SnrWriter& writer) : writer_(writer) {}

    int New();
    // Binds the label to the current offset.
    void Place(int label);
    // A 32-bit target word for the label.
    void EmitTarget(int label);
    // JMP to the label.
    void EmitJump(int label);

private:
    struct Label {
        int64_t offset = -1;  // -1 until placed
        std::vector<uint32_t> fixups;
    };

    SnrWriter& writer_;
    std::vector<Label> labels_;
};

}  // namespace rinto::tool::snr
