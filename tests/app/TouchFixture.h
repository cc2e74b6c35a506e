// Drives the pad from scripted touches and keys without an engine: a HostScene that is never
// initialised receives them through its stage, as the engine would deliver them, and every frame
// advances its clock and updates the pad.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/HostScene.h"
#include "app/Pad.h"
#include "host/KeyListener.h"
#include "host/TouchListener.h"

namespace rinto::test {

class TouchDriver {
public:
    TouchDriver() : scene_(std::make_unique<HostScene>()) {
        scene_->AddTouchListener(scene_.get(), true);
        scene_->AddKeyListener(scene_.get());
        Pad::Initialize();
    }
    ~TouchDriver() { Pad::Finalize(); }
    TouchDriver(const TouchDriver&) = delete;
    TouchDriver& operator=(const TouchDriver&) = delete;

    // x, y in logical units, y down, like the input scripts of the player.
    void Touch(host::TouchPhase phase, int x, int y, int finger = 0) {
        host::Touch touch;
        touch.id = finger;
        touch.x = static_cast<float>(x);
        touch.y = 1080.0f - static_cast<float>(y);
        scene_->DispatchTouch(phase, touch);
    }
    void Key(host::Key key, bool down, bool repeat = false) { scene_->DispatchKey(key, down, repeat); }
    void Wheel(int notches) { scene_->DispatchScroll(960, 540, notches); }
    // One frame of the application: the clock moves on, then the pad reads the last touch.
    void Frame(double milliseconds) {
        scene_->elapsedSeconds += milliseconds / 1000.0;
        Pad::Update();
    }

private:
    std::unique_ptr<HostScene> scene_;
};

class TouchFixture : public ::testing::Test {
protected:
    void SetUp() override { driver_ = std::make_unique<TouchDriver>(); }
    void TearDown() override { driver_.reset(); }

    void Touch(host::TouchPhase phase, int x, int y, int finger = 0) { driver_->Touch(phase, x, y, finger); }
    void Frame(double milliseconds) { driver_->Frame(milliseconds); }
    void Key(host::Key key, bool down, bool repeat = false) { driver_->Key(key, down, repeat); }
    void Wheel(int notches) { driver_->Wheel(notches); }

    std::unique_ptr<TouchDriver> driver_;
};

}  // namespace rinto::test
