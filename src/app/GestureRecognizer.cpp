/*
 * Follows a group of touches as one gesture, working on their average position. Each update
 * handles new touches first, then cancelled, then released ones; only if some remain does it
 * compare the average with the last one to report presses and scrolls. The gesture can still
 * become a tap until a second finger joins, it moves more than kTapSlop or a long press fires.
 * Press times come from the host scene's clock.
 */
#include "app/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "app/HostScene.h"
#include "app/Pad.h"

namespace rinto {
namespace {

double Distance(int x0, int y0, int x1, int y1) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    return std::sqrt(dx * dx + dy * dy);
}

bool Untrack(std::vector<int>& touches, int id) {
    auto found = std::find(touches.begin(), touches.end(), id);
    if (found == touches.end()) return false;
    touches.erase(found);
    return true;
}

}  // namespace

GestureRecognizer::GestureRecognizer(Listener* listener) : listener_(listener) {}

uint64_t GestureRecognizer::NowMicroseconds() {
    const HostScene* scene = HostScene::_instance;
    return scene ? static_cast<uint64_t>(scene->elapsedSeconds * 1000000.0) : 0;
}

bool GestureRecognizer::Update() {
    updating_ = true;
    const bool tracking = Track();
    updating_ = false;
    return tracking;
}

bool GestureRecognizer::Track() {
    std::vector<Pad::TouchData> began;
    std::vector<int> released;
    std::vector<int> cancelled;
    const unsigned count = Pad::GetTouchCount();
    for (unsigned i = 0; i < count; ++i) {
        const Pad::TouchData touch = Pad::GetTouchDataByIndex(i);
        if (touch.state == Pad::STATE_BEGAN) began.push_back(touch);
        if (touch.state == Pad::STATE_RELEASED) released.push_back(touch.id);
        if (touch.state == Pad::STATE_CANCELLED) cancelled.push_back(touch.id);
    }
    // A tracked touch the pad no longer has went by while we were not updated; its release was
    // missed, so it counts as cancelled rather than tracking for ever.
    for (int id : touches_) {
        if (Pad::GetTouchDataById(id).state == Pad::STATE_NONE) cancelled.push_back(id);
    }

    bool regroup = false;
    for (const Pad::TouchData& touch : began) {
        // A further finger joins without asking the listener.
        if (!touches_.empty()) {
            tapCandidate_ = false;
            regroup = true;
            touches_.push_back(touch.id);
            continue;
        }
        startX_ = touch.x;
        startY_ = touch.y;
        startTime_ = NowMicroseconds();
        tapCandidate_ = true;
        pressShown_ = false;
        if (listener_->OnBegin(this, touch.x, touch.y)) {
            regroup = true;
            touches_.push_back(touch.id);
        }
    }
    if (touches_.empty()) return false;

    // The |= makes the call every time; with || the removal would be skipped once regroup is true.
    for (int id : cancelled) regroup |= Untrack(touches_, id);
    if (touches_.empty()) {
        listener_->OnCancel(this);
        listener_->OnEnd(this);
        return true;
    }

    for (int id : released) regroup |= Untrack(touches_, id);
    if (touches_.empty()) {
        if (tapCandidate_) {
            listener_->OnTap(this, lastX_, lastY_);
        } else if (Distance(0, 0, deltaX_, deltaY_) > kFlingDistance) {
            // The deltas are previous minus current, so a last move from x = 100 to 140 is stored
            // as -40 and reported as 40.
            listener_->OnFling(this, -deltaX_, -deltaY_);
        }
        listener_->OnEnd(this);
        return true;
    }

    long sumX = 0;
    long sumY = 0;
    for (int id : touches_) {
        const Pad::TouchData touch = Pad::GetTouchDataById(id);
        sumX += touch.x;
        sumY += touch.y;
    }
    const int n = static_cast<int>(touches_.size());
    const int x = static_cast<int>(sumX / n);
    const int y = static_cast<int>(sumY / n);

    // Adding or removing a finger shifts the average without any movement: fingers at x = 100 and
    // 300 average 200, and lifting the second gives 100. Starting afresh from the new average
    // keeps this from being reported as a scroll.
    if (regroup) {
        lastX_ = x;
        lastY_ = y;
        deltaX_ = deltaY_ = 0;
        return true;
    }

    if (tapCandidate_) {
        if (Distance(startX_, startY_, x, y) > kTapSlop) {
            tapCandidate_ = false;
        } else {
            const uint64_t now = NowMicroseconds();
            // The subtraction is unsigned and would wrap to a huge time if the clock had gone
            // back.
            const uint64_t held = now > startTime_ ? now - startTime_ : 0;
            if (!pressShown_ && held >= kShowPressMicroseconds) {
                listener_->OnShowPress(this, x, y);
                pressShown_ = true;
            }
            if (longPressEnabled_ && held >= kLongPressMicroseconds) {
                listener_->OnLongPress(this, x, y);
                tapCandidate_ = false;
            }
            // lastX_ and lastY_ stay at the press position, so a tap is reported there and the
            // first scroll starts there.
            deltaX_ = lastX_ - x;
            deltaY_ = lastY_ - y;
            return true;
        }
    }

    deltaX_ = lastX_ - x;
    deltaY_ = lastY_ - y;
    // A move within the dead zone leaves the last position alone, so slow movement adds up until
    // it is reported.
    if (Distance(lastX_, lastY_, x, y) <= kScrollDeadZone) return true;
    listener_->OnScroll(this, lastX_, lastY_, x, y);
    lastX_ = x;
    lastY_ = y;
    return true;
}

bool GestureRecognizer::Cancel() {
    if (touches_.empty()) return false;
    // Cleared before the callbacks, so a Cancel made from inside them returns false and OnEnd is
    // not sent twice.
    touches_.clear();
    listener_->OnCancel(this);
    listener_->OnEnd(this);
    return true;
}

}  // namespace rinto
