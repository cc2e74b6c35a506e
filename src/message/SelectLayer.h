// The choices of a SELECT: up to twelve plates stacked in the middle of the screen, each with its
// text, that slide in one after another, react to a press and, once one is chosen, slide away
// while the chosen plate stays a moment longer. The scene starts it, waits on GetStatus() and
// then reads the chosen choice with GetCursorPos().
//
// Coordinates are pixels of the 1920 x 1080 canvas, mapped onto the layer space after the
// layer's own transform; times are frames. Reads g_sysFont, g_msgTex (sprite "select": four
// plates stacked, the plain one and one per ending) and g_saveData. GL thread only.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Pad.h"
#include "graphics/Mover.h"
#include "graphics/Text.h"
#include "layers/Layer.h"

namespace rinto {

class Matrix;
class TaskPool;

class SelectLayer : public Layer {
public:
    static constexpr int kMaxItems = 12;

    // Bits of Start's flags.
    enum : unsigned {
        FLAG_SHUFFLE = 0x1000,  // show the choices in a random order
        FLAG_CURSOR = 0x8000,   // the cursor starts on the first plate (for keys)
    };

    enum STATE {
        STATE_IDLE = -1,
        STATE_STARTING = 0,
        STATE_APPEARING = 1,
        STATE_WAITING = 2,
        STATE_LEAVING = 3
    };

    // GetStatus() values.
    enum : int {
        STATUS_IDLE = 0,
        STATUS_WAITING = 1,    // waiting for a choice
        STATUS_APPEARING = 3,  // starting or sliding in
        STATUS_LEAVING = 5,
    };

    static constexpr float kPlateWidth = 1152.0f;
    static constexpr float kPlateHeight = 144.0f;
    // Taps count between these canvas x.
    static constexpr int kTouchLeft = 456;
    static constexpr int kTouchRight = 1464;
    static constexpr u32 kTextColor = 0xFF4D2209;

    struct Item {
        Text text;
        int index = 0;  // the choice's position in the SELECT
        int mark = 0;   // ending mark 0 none, 1 ... 3
        float top = 0.0f;
        float height = 0.0f;
        Mover offset;
        Mover alpha;
        Mover press;
    };

    // `pool` is the scene's task pool; not owned, may be null.
    explicit SelectLayer(TaskPool* pool);
    ~SelectLayer() override;

    // Idle, not suspended, visibility 1, cursor 0, no items.
    void Reset();
    void Clear();
    // Each choice is "TEXT" or "TEXT#ATTRIBUTES" (ParseSelectAttr); the 13th and later are
    // dropped. No choice at all leaves the layer idle, logged: nothing would ever be chosen.
    void Start(const std::vector<std::string>& choices, unsigned flags);

    int GetStatus() const;
    STATE GetState() const { return state_; }
    bool IsShowing() const { return state_ != STATE_IDLE; }
    // The chosen or pointed choice as its index in the SELECT (not its place on the screen);
    // -1 none.
    int GetCursorPos() const { return cursor_; }
    void SelectNewItem(int index) { cursor_ = index; }

    void Suspend(bool suspended) { suspended_ = suspended; }
    // Suspended, or the visibility still below 1.
    bool IsSuspending() const { return suspended_ || visibility_ < 1.0f; }
    bool IsItemMoving() const;

    // Input acts only while waiting, unsuspended and fully visible. ShowPress and Tap return
    // whether the layer shows: a touch anywhere while it does is its own, even one that hits no
    // plate or comes while the plates still slide in.
    bool ShowPress(int x, int y);
    bool Tap(int x, int y);
    void Cancel();
    // Up and down move the cursor (wrapping), Home and End jump to the first and last plate
    // unless Ctrl is held, decide chooses; a plate the keys point at is lit. True when a key this
    // layer reads was present while it shows.
    bool PadUI(const Pad::KeyData& keys);
    // The choice index under a canvas point, -1 for none.
    int GetTouchItem(int x, int y) const;
    // Chooses the cursor's item: the others leave first, the chosen one after them.
    void Decide();

    void Skip() override;
    void Update(float frames) override;
    void Render(const RenderParam& parent, int order, bool opaquePass) override;
    // The choices are never copied.
    std::unique_ptr<Layer> Clone() const override { return nullptr; }

    // In screen order.
    const std::vector<std::unique_ptr<Item>>& GetItems() const { return items_; }
    float GetVisibility() const { return visibility_; }

private:
    bool IsReady() const;
    Item* ItemAt(int x, int y) const;
    // The item's place on the screen, -1 for none.
    int PlaceOf(int index) const;
    void Layout();
    void Choose(Item& item);

    TaskPool* pool_;
    std::mt19937 random_;
    bool suspended_ = false;
    float visibility_ = 1.0f;
    unsigned flags_ = 0;
    STATE state_ = STATE_IDLE;
    int cursor_ = 0;
    bool keyCursor_ = false;
    std::vector<std::unique_ptr<Item>> items_;
    bool plateMissingLogged_ = false;
};

}  // namespace rinto
