#include "app/Pad.h"

#include "app/HostScene.h"
#include "host/Engine.h"

namespace rinto {

std::vector<Pad::TouchData> Pad::_touches;
uint8_t Pad::_nextId = 0;
long Pad::_lastFrame = -1;
long Pad::_updates = 0;
Pad::KeyData Pad::_keys{};
uint32_t Pad::_hostKeysHeld = 0;
int Pad::_wheel = 0;

namespace {

static_assert(host::kKeyCount <= 32, "the host keys held are one word");

uint32_t HostKeyBit(host::Key key) {
    return 1u << static_cast<int>(key);
}

}  // namespace

void Pad::Initialize() {
    _touches.clear();
    // One finger in practice; the room avoids allocations in the frame.
    _touches.reserve(20);
    _nextId = 0;
    _lastFrame = -1;
    _updates = 0;
    _keys = KeyData{};
    _hostKeysHeld = 0;
    _wheel = 0;
}

void Pad::Finalize() {
    _touches.clear();
}

long Pad::GetFrame() {
    return _lastFrame;
}

uint32_t Pad::KeyBit(host::Key key) {
    switch (key) {
        case host::Key::Up:
            return KEY_UP;
        case host::Key::Down:
            return KEY_DOWN;
        case host::Key::Left:
            return KEY_LEFT;
        case host::Key::Right:
            return KEY_RIGHT;
        case host::Key::PageUp:
            return KEY_PAGEUP;
        case host::Key::PageDown:
            return KEY_PAGEDOWN;
        case host::Key::Enter:
        case host::Key::Space:
            return KEY_DECIDE;
        case host::Key::Escape:
        case host::Key::Backspace:
        case host::Key::MouseRight:
            return KEY_CANCEL;
        case host::Key::Ctrl:
            return KEY_SKIP;
        case host::Key::Delete:
            return KEY_DELETE;
        case host::Key::Tab:
            return KEY_TAB;
        case host::Key::Home:
            return KEY_HOME;
        case host::Key::End:
            return KEY_END;
        case host::Key::A:
            return KEY_AUTO;
        case host::Key::H:
            return KEY_HIDE;
        case host::Key::V:
            return KEY_VOICE;
    }
    return 0;
}

bool Pad::ApplyTouch(host::TouchPhase phase, int x, int y) {
    TouchData* touch = _touches.empty() ? nullptr : &_touches[0];
    const bool down = phase == host::TouchPhase::Began || phase == host::TouchPhase::Moved;
    if (!touch) {
        // A move or an end without a touch went to a touch nobody saw begin.
        if (phase != host::TouchPhase::Began) return true;
        _touches.push_back({_nextId, STATE_BEGAN, x, y});
        ++_nextId;  // u8: wraps from 255 to 0
        return true;
    }
    if (touch->state == STATE_RELEASED || touch->state == STATE_CANCELLED) {
        // Ended this frame: a new touch waits until the end has been seen; the rest is stray.
        return phase != host::TouchPhase::Began;
    }
    if (touch->state == STATE_BEGAN) {
        // Began this frame: anything more waits, so that the start and its position are seen.
        return false;
    }
    if (phase == host::TouchPhase::Began) {
        // The same finger began again without an end: the old touch is over.
        touch->state = STATE_CANCELLED;
        return false;
    }
    if (down) {
        touch->x = x;
        touch->y = y;
    } else {
        // The release keeps the last position the finger was seen at.
        touch->state = phase == host::TouchPhase::Ended ? STATE_RELEASED : STATE_CANCELLED;
    }
    return true;
}

void Pad::Update() {
    const host::Engine* engine = host::Engine::Current();
    const long frame = engine ? engine->Tick() : _updates + 1;
    if (frame == _lastFrame) return;
    _lastFrame = frame;
    ++_updates;

    // What changed last frame was seen then.
    if (!_touches.empty()) {
        if (_touches[0].state == STATE_BEGAN) _touches[0].state = STATE_HELD;
        if (_touches[0].state == STATE_RELEASED || _touches[0].state == STATE_CANCELLED) _touches.clear();
    }
    _keys.bits[KEYS_PRESSED] = 0;
    _keys.bits[KEYS_RELEASED] = 0;
    _wheel = 0;

    HostScene* scene = HostScene::_instance;
    if (!scene) return;
    std::deque<HostScene::InputEvent>& input = scene->Input();
    while (!input.empty()) {
        const HostScene::InputEvent& event = input.front();
        switch (event.kind) {
            case HostScene::InputEvent::INPUT_TOUCH:
                if (!ApplyTouch(event.phase, event.x, event.y)) return;
                break;
            case HostScene::InputEvent::INPUT_KEY_DOWN:
                _hostKeysHeld |= HostKeyBit(event.key);
                _keys.bits[KEYS_PRESSED] |= KeyBit(event.key);
                _keys.bits[KEYS_HELD] |= KeyBit(event.key);
                break;
            case HostScene::InputEvent::INPUT_KEY_UP: {
                _hostKeysHeld &= ~HostKeyBit(event.key);
                // Several keys give one bit (Enter and Space): it is let go with the last of them.
                uint32_t held = 0;
                for (int key = 0; key < host::kKeyCount; ++key) {
                    if (_hostKeysHeld & HostKeyBit(static_cast<host::Key>(key)))
                        held |= KeyBit(static_cast<host::Key>(key));
                }
                _keys.bits[KEYS_RELEASED] |= _keys.bits[KEYS_HELD] & ~held;
                _keys.bits[KEYS_HELD] = held;
                break;
            }
            case HostScene::InputEvent::INPUT_WHEEL:
                _wheel += event.notches;
                if (event.notches > 0) _keys.bits[KEYS_PRESSED] |= KEY_BACKLOG;
                break;
        }
        input.pop_front();
    }
}

Pad::KeyData Pad::GetKeyData() {
    return _keys;
}

bool Pad::IsKeyPressed(uint32_t keys) {
    return (_keys.bits[KEYS_PRESSED] & keys) != 0;
}

bool Pad::IsKeyHeld(uint32_t keys) {
    return (_keys.bits[KEYS_HELD] & keys) != 0;
}

int Pad::GetWheelDelta() {
    return _wheel;
}

unsigned Pad::GetTouchCount() {
    return static_cast<unsigned>(_touches.size());
}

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
