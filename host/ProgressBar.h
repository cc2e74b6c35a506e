// A horizontal bar that fills from the left, for download and load progress.
#pragma once

#include <cstdint>

#include "host/Widget.h"

namespace host {

class ProgressBar : public Widget {
public:
    ProgressBar(float width, float height, uint32_t trackArgb = 0xFF404040, uint32_t fillArgb = 0xFFFFFFFF)
        : trackArgb_(trackArgb), fillArgb_(fillArgb) {
        SetSize(width, height);
    }
    // Clamped to 0..100.
    void SetPercent(float percent) { percent_ = percent < 0 ? 0 : (percent > 100 ? 100 : percent); }
    float Percent() const { return percent_; }

protected:
    void Draw(Painter& painter, const RectF& bounds) override {
        painter.FillRect(bounds, trackArgb_);
        painter.FillRect({bounds.x, bounds.y, bounds.width * percent_ / 100.0f, bounds.height}, fillArgb_);
    }

private:
    uint32_t trackArgb_;
    uint32_t fillArgb_;
    float percent_ = 0;
};

}  // namespace host
