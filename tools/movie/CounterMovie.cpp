/*
 * Draws numbered test pictures and makes their tone, then reads the number and the orientation
 * back from pixels. DrawFrame paints rectangles through Canvas, and ReadCounter and IsUpright
 * average small patches at the centres of the same rectangles. Places are fractions of the
 * picture, so a scaled copy can still be read. Drawing and reading share the layout constants and
 * CellWidth, and the colours must stay on the right side of the thresholds in the reading methods.
 * No state is kept between calls.
 */
#include "CounterMovie.h"

#include <algorithm>
#include <cmath>

namespace rinto::tool {
namespace {

// The layout, in fractions of the picture.
constexpr float kBitsLeft = 0.08f;
constexpr float kBitsRight = 0.92f;
constexpr float kBitsTop = 0.36f;
constexpr float kBitsBottom = 0.56f;
constexpr float kCellInset = 0.15f;  // of a cell, on each side
// Left, top, right, bottom, the order Fill takes. The centres (0.09, 0.165) and (0.91, 0.835)
// mirror each other through the middle of the picture, so a half turn puts each mark where the
// other is expected.
constexpr float kRedMark[4] = {0.03f, 0.05f, 0.15f, 0.28f};
constexpr float kBlueMark[4] = {0.85f, 0.72f, 0.97f, 0.95f};
constexpr float kDigitsTop = 0.64f;
constexpr float kDigitsBottom = 0.88f;

struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kBackground = {40, 44, 52};
constexpr Rgb kCellFrame = {96, 96, 96};
// The means of kOne and kZero, 235 and 16, lie well outside the 64 to 192 band that ReadCounter
// rejects, which leaves room for compression and scaling.
constexpr Rgb kOne = {235, 235, 235};
constexpr Rgb kZero = {16, 16, 16};
constexpr Rgb kRed = {220, 30, 30};
constexpr Rgb kBlue = {30, 60, 220};
constexpr Rgb kDigit = {250, 210, 60};

// Segments a…g of a seven-segment digit.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

class Canvas {
public:
    Canvas(int width, int height, uint8_t* rgba) : width_(width), height_(height), rgba_(rgba) {}
    // Rounds each edge to a pixel and fills up to but not including the right and bottom ones, so
    // neighbours that share an edge neither overlap nor leave a gap. At width 320 an edge at 0.08
    // is 25.6 and becomes pixel 26. Clamping keeps writes inside the buffer, and a rectangle with
    // no pixels draws nothing.
    void Fill(float left, float top, float right, float bottom, Rgb c) {
        const int x0 = std::clamp(int(std::lround(left * float(width_))), 0, width_);
        const int x1 = std::clamp(int(std::lround(right * float(width_))), 0, width_);
        const int y0 = std::clamp(int(std::lround(top * float(height_))), 0, height_);
        const int y1 = std::clamp(int(std::lround(bottom * float(height_))), 0, height_);
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = rgba_ + (size_t(y) * size_t(width_) + size_t(x0)) * 4;
            for (int x = x0; x < x1; ++x, p += 4) {
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = 255;
            }
        }
    }

private:
    int width_;
    int height_;
    uint8_t* rgba_;
};

// A fraction of the picture's width: (0.92 - 0.08) / 12 = 0.07, or 22.4 pixels at width 320.
float CellWidth() {
    return (kBitsRight - kBitsLeft) / CounterMovie::kBits;
}

// `digit` must be 0 to 9, as it indexes kSegments unchecked.
void DrawDigit(Canvas& canvas, int digit, float left, float top, float width, float height) {
    const float t = width * 0.18f;  // stroke
    const float mid = top + height / 2;
    const float boxes[7][4] = {
        {left, top, left + width, top + t},                    // a
        {left + width - t, top, left + width, mid},            // b
        {left + width - t, mid, left + width, top + height},   // c
        {left, top + height - t, left + width, top + height},  // d
        {left, mid, left + t, top + height},                   // e
        {left, top, left + t, mid},                            // f
        {left, mid - t / 2, left + width, mid + t / 2},        // g
    };
    for (int s = 0; s < 7; ++s) {
        // Bit s switches box s, so the boxes must stay in the order a to g. Digit 1 is 0x06, bits
        // 1 and 2, which lights b and c, the two right-hand strokes.
        if (kSegments[digit] & (1 << s))
            canvas.Fill(boxes[s][0], boxes[s][1], boxes[s][2], boxes[s][3], kDigit);
    }
}

// Mean of a small square around a point given in fractions of the view.
Rgb Sample(const CounterMovie::View& view, float fx, float fy) {
    const int cx = view.left + int(fx * float(view.width));
    const int cy = view.top + int(fy * float(view.height));
    // The patch grows with the view but is at least 3x3. For 320x180 the radius is 180 / 80 = 2,
    // so 25 pixels are averaged, well within the bright or dark part of a cell.
    const int radius = std::max(1, std::min(view.width, view.height) / 80);
    unsigned sum[3] = {};
    unsigned count = 0;
    for (int y = cy - radius; y <= cy + radius; ++y) {
        for (int x = cx - radius; x <= cx + radius; ++x) {
            // Keeps pixels beside the view out of the mean. Only the view's own bounds are tested,
            // so the view itself must lie inside the image.
            if (x < view.left || y < view.top || x >= view.left + view.width || y >= view.top + view.height)
                continue;
            const uint8_t* p = view.rgba + size_t(y) * size_t(view.strideBytes) + size_t(x) * 4;
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
            ++count;
        }
    }
    // An empty view has no pixels to average; black avoids dividing by zero.
    if (count == 0) return {0, 0, 0};
    return {uint8_t(sum[0] / count), uint8_t(sum[1] / count), uint8_t(sum[2] / count)};
}

}  // namespace

// Later fills cover earlier ones, so the background goes first and each cell's frame before its
// inside. The bits show `index` modulo 4096 and the digits modulo 10000.
void CounterMovie::DrawFrame(int index, int width, int height, uint8_t* rgba) {
    Canvas canvas(width, height, rgba);
    canvas.Fill(0, 0, 1, 1, kBackground);
    canvas.Fill(kRedMark[0], kRedMark[1], kRedMark[2], kRedMark[3], kRed);
    canvas.Fill(kBlueMark[0], kBlueMark[1], kBlueMark[2], kBlueMark[3], kBlue);
    const float cell = CellWidth();
    for (int bit = 0; bit < kBits; ++bit) {
        const float left = kBitsLeft + cell * float(bit);
        canvas.Fill(left, kBitsTop, left + cell, kBitsBottom, kCellFrame);
        // The highest bit is leftmost: cell 0 shows bit 11, and index 5 gives 000000000101.
        const bool one = (index >> (kBits - 1 - bit)) & 1;
        const float inset = cell * kCellInset;
        const float insetY = (kBitsBottom - kBitsTop) * kCellInset;
        canvas.Fill(left + inset, kBitsTop + insetY, left + cell - inset, kBitsBottom - insetY,
                    one ? kOne : kZero);
    }
    // Four digits, centred.
    const float digitHeight = kDigitsBottom - kDigitsTop;
    // Turns a height fraction into a width fraction, so a digit is 0.55 times as wide as high in
    // pixels. At 320x180 it is 43.2 pixels high and 23.8 wide, 0.074 of the width.
    const float digitWidth = digitHeight * float(height) / float(width) * 0.55f;
    const float gap = digitWidth * 0.35f;
    float left = 0.5f - (4 * digitWidth + 3 * gap) / 2;
    int divisor = 1000;
    for (int d = 0; d < 4; ++d, divisor /= 10, left += digitWidth + gap) {
        DrawDigit(canvas, (index / divisor) % 10, left, kDigitsTop, digitWidth, digitHeight);
    }
}

// Frames are numbered from the start of the sound, so consecutive calls join without a break.
// `rate` must not be zero.
void CounterMovie::Tone(size_t first, size_t frames, unsigned rate, unsigned channels, float* out) {
    const size_t gap = size_t(float(rate) * kGapSeconds);
    for (size_t i = 0; i < frames; ++i) {
        const size_t n = first + i;
        // Taking n modulo the rate keeps the sine's argument small however long the sound is. No
        // phase is lost, because 1000 Hz makes a whole number of cycles each second.
        const double phase = 2.0 * 3.14159265358979 * double(kToneHz) * double(n % rate) / double(rate);
        const float value = n % rate < gap ? 0.0f : kToneAmplitude * float(std::sin(phase));
        for (unsigned c = 0; c < channels; ++c) out[i * channels + c] = value;
    }
}

// Looks at the middle of each cell and takes the first as the highest bit, the reverse of
// DrawFrame. A view that is dark everywhere reads as 0, not -1.
int CounterMovie::ReadCounter(const View& view) {
    const float cell = CellWidth();
    const float y = (kBitsTop + kBitsBottom) / 2;
    int value = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        const Rgb c = Sample(view, kBitsLeft + cell * (float(bit) + 0.5f), y);
        const int light = (c.r + c.g + c.b) / 3;
        // One doubtful cell spoils the whole number. Exactly 64 still counts as dark and exactly
        // 192 as light.
        if (light > 64 && light < 192) return -1;
        value = value << 1 | (light >= 192 ? 1 : 0);
    }
    return value;
}

bool CounterMovie::IsUpright(const View& view) {
    const Rgb red = Sample(view, (kRedMark[0] + kRedMark[2]) / 2, (kRedMark[1] + kRedMark[3]) / 2);
    const Rgb blue = Sample(view, (kBlueMark[0] + kBlueMark[2]) / 2, (kBlueMark[1] + kBlueMark[3]) / 2);
    // The limits are loose enough for colours shifted by encoding. A picture flipped top to bottom
    // has background at the red spot, whose red of 40 fails the first test.
    return red.r > 150 && red.g < 100 && red.b < 100 && blue.b > 150 && blue.r < 100 && blue.g < 120;
}

}  // namespace rinto::tool
