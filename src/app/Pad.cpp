#include "app/Pad.h"

#include "app/HostScene.h"
#include "host/Engine.h"

namespace rinto {

std::vector<Pad::TouchData> Pad::_touches;
uint8_t Pad::_nextId = 0;
long Pad::_lastFrame = -1;
long Pad::_updates = 0;
Pad::KeyData Pad::_keys{};
int Pad::_wheel = 0;

namespace {

// HostScene's phases.
constexpr int kPhaseBegan = 0;
constexpr int kPhaseMoved = 1;
constexpr int kPhaseEnded = 2;

}  // namespace

void Pad::Initialize() {
    _touches.clear();
    // One finger in practice; the room avoids allocations in the frame.
    _touches.reserve(20);
    _nextId = 0;
    _lastFrame = -1;
    _updates = 0;
    _keys = KeyData{};
    _wheel = 0;
}

void Pad::Finalize() { _touches.clear(); }

long Pad::GetFrame() { return _lastFrame; }

void Pad::Update() {
    const host::Engine* engine = host::Engine::Current();
    const long frame = engine ? engine->Tick() : _updates + 1;
    if (frame == _lastFrame) return;
    _lastFrame = frame;
    ++_updates;

    const HostScene* scene = HostScene::_instance;
    if (!scene) return;
    const int phase = scene->touchPhase;
    if (phase == kPhaseBegan || phase == kPhaseMoved) {
        // A record released or cancelled last frame was seen by everyone then; the finger down
        // now is a new touch, which must not be lost to the old record.
        if (!_touches.empty() && (_touches[0].state == STATE_RELEASED || _touches[0].state == STATE_CANCELLED)) {
            _touches.clear();
        }
        if (_touches.empty()) {
            _touches.push_back({_nextId, STATE_BEGAN, scene->touchX, scene->touchY});
            ++_nextId;  // u8: wraps from 255 to 0
        } else {
            TouchData& touch = _touches[0];
            if (touch.state == STATE_BEGAN) touch.state = STATE_HELD;
            touch.x = scene->touchX;
            touch.y = scene->touchY;
        }
        return;
    }
    if (_touches.empty()) return;
    TouchData& touch = _touches[0];
    if (touch.state == STATE_RELEASED || touch.state == STATE_CANCELLED) {
        _touches.clear();
    } else {
        touch.state = phase == kPhaseEnded ? STATE_RELEASED : STATE_CANCELLED;
    }
}

Pad::KeyData Pad::GetKeyData() { return _keys; }

bool Pad::IsKeyPressed(uint32_t keys) { return (_keys.bits[KEYS_PRESSED] & keys) != 0; }

bool Pad::IsKeyHeld(uint32_t keys) { return (_keys.bits[KEYS_HELD] & keys) != 0; }

int Pad::GetWheelDelta() { return _wheel; }

unsigned Pad::GetTouchCount() { return static_cast<unsigned>(_touches.size()); }

Pad::TouchData Pad::GetTouchDataByIndex(unsigned index) {
    if (index >= _touches.size()) return {0, STATE_NONE, 0, 0};
    return _touches[index];
}

Pad::TouchData Pad::GetTouchDataById(int id) {
    for (const TouchData& touch : _touches) {
        if (touch.id == id) return touch;
    }
    return {id, STATE_NONE, 0, 0};
}

}  // namespace rinto
