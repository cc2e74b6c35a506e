// An owned GL framebuffer name. GL thread only; the context must outlive it.
#pragma once

namespace rinto {

class FrameBuffer {
public:
    FrameBuffer();
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    unsigned GetName() const { return name_; }

private:
    unsigned name_ = 0;
};

}  // namespace rinto
