// The backlog: everything the player has read in the current story (messages, the choices taken,
// chapter points) as a list that scrolls, each entry a point the story can jump back to. It keeps
// no log while the story plays: when it opens, a worker replays the scenario from the start of
// the game data to the position they stand at, showing nothing and collecting the entries
// (LogBuilder), then lays them out from the entry that was current outwards, so that the list
// opens once the first kOpenEntries around it are ready. A tap on an entry's text, or Enter on
// the focused one, asks whether to jump there; yes restarts the story at that entry.
//
// Log coordinates: every laid-out entry has a top `y` and a `height` on one vertical axis; the
// current entry starts at 0, earlier ones above it. The list shows log y from the scroll
// position s to s + kViewHeight on the screen rows kViewTop ... kViewTop + kViewHeight - 1.
// Neighbouring entries overlap by kOverlap pixels, so that they share their separator line.
//
// Threads. The worker (lowered priority) fills the entries during its replay, before the GL
// thread reads any of them; then it writes `y`, `height` and `voices` of one entry at a time and
// moves the laid-out range and its extent, each step under the mutex. The GL thread copies the
// range once a frame under the mutex (Prepare) and reads only the entries inside its copy, which
// the worker no longer writes. Everything else is the GL thread's. The destructor clears the
// running flag and joins the worker, which stops before its next replayed command or entry.
//
// Input (Main): drags and flings scroll, a tap focuses an entry (and asks to jump when it hits
// the text), the back button closes. Keys: up/down one entry, Page Up/Down four, Tab the next
// entry that is not a message, Home/End the first and last; V hears the focused entry's voices
// again, Enter asks to jump, Escape (or the right button) closes; the wheel scrolls.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/GestureRecognizer.h"
#include "app/Task.h"
#include "app/TaskPool.h"
#include "base/BackgroundWork.h"
#include "base/Matrix.h"
#include "base/Types.h"
#include "graphics/FontTexture.h"
#include "graphics/Mover.h"
#include "message/DefaultPronouner.h"
#include "message/GlyphBatches.h"
#include "message/GlyphVertexBuffer.h"
#include "message/MessageVoicePlayer.h"
#include "save/GameData.h"
#include "save/SystemData.h"
#include "ui/ScrollBar.h"

namespace rinto {

class Font;
class Script;
class TXA4;

class MessageBrowser : public Task, public GestureRecognizer::Listener {
public:
    class LogBuilder;
    class Layouter;
    class First;

    enum TYPE { TYPE_MESSAGE = 0, TYPE_CHOICE = 1, TYPE_CHAPTER = 2 };

    // One log entry. The texts are Shift_JIS and point into the scenario image (or at a constant
    // "?" for a chapter text never set); they live as long as the scenario.
    struct PageInfo {
        u8 type = TYPE_MESSAGE;
        // Voice marks with a name in the text; set by the layout.
        u8 voices = 0;
        // The story's position counter to jump to for this entry.
        int position = 0;
        int index = 0;
        // Valid once laid out.
        int y = 0;
        int height = 0;
        // Choice: the prompt; chapter: save-information text 0.
        const char* prompt = "";
        // Message: its text; choice: the item taken; chapter: save-information text 1.
        const char* text = "";
    };

    // One drawn character of a visible entry.
    struct Char {
        FontTexture::GlyphRef glyph;
        int firstVertex = 0;
        u32 color = 0;           // 0xAARRGGBB
        float dists[8][2] = {};  // outline samples, texture units
    };

    // The drawing of one visible entry; made when it scrolls into the band, dropped when it leaves.
    struct String {
        int index = -1;
        GlyphVertexBuffer vertices;
        GlyphBatches batches;
        std::vector<Char> chars;
    };

    // What the worker has laid out: entries [first, end), their extent [top, bottom) in log
    // coordinates, and the entry that was current. `replayed` once the entries exist (count of
    // them); `running` until the worker has finished.
    struct Range {
        int first = 0;
        int end = 0;
        int top = 0;
        int bottom = 0;
        int current = 0;
        int count = 0;
        bool replayed = false;
        bool running = true;
        int LaidOut() const { return end - first; }
    };

    // The owner's callback: 0 when the backlog starts to close, 1 once it has closed. Not called
    // when the backlog ends in a jump.
    using Callback = std::function<void(int)>;
    // Restarts the story at the data's position (the entry jumped to). Empty: a new story scene
    // is made on the data.
    using JumpHandler = std::function<void(const GameData&)>;

    static constexpr float kViewTop = 176;
    static constexpr float kViewHeight = 792;
    static constexpr int kOverlap = 32;
    // Room reserved for entries at construction, and the most a replay records.
    static constexpr int kReservedEntries = 20000;
    static constexpr int kMaxEntries = 100000;
    // The list opens once this many entries around the current one are laid out (or all are).
    static constexpr int kOpenEntries = 100;
    // Instructions a check (GL thread) and the worker's replay may run at most.
    static constexpr uint64_t kCheckBudget = 2000000;
    static constexpr uint64_t kReplayBudget = 200000000;
    static constexpr float kOpenRate = 0.1f;
    static constexpr float kFocusFrames = 4;
    static constexpr float kWheelStep = 120;
    // Name colours by speaker icon (0xAARRGGBB): the characters 0 ... 7, any other name, the heroine.
    static const u32 kNameColors[10];

    // Copies the data; starts the worker. The heroine's names and the system values are read now.
    MessageBrowser(const Callback& callback, const GameData& data, JumpHandler jump = {});
    ~MessageBrowser() override;

    // Whether a replay of `data` records at least one entry (g_script; GL thread).
    static bool Check(const GameData& data);
    // The marked-up text (UTF-8) of an entry. Choices and chapters open with an empty name.
    static std::string MakeString(const PageInfo& page);

    bool IsKilled() override { return closed_; }
    void Prepare() override;
    // The first pool's input first, what it leaves to the second; always false (modal).
    bool UI(bool active) override;
    void Update(float frames) override;
    void Render() override;

    bool OnBegin(GestureRecognizer* recognizer, int x, int y) override;
    void OnEnd(GestureRecognizer* recognizer) override;
    void OnShowPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnTap(GestureRecognizer* recognizer, int x, int y) override;
    void OnLongPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnScroll(GestureRecognizer* recognizer, int x0, int y0, int x1, int y1) override;
    void OnFling(GestureRecognizer* recognizer, int vx, int vy) override;
    void OnCancel(GestureRecognizer* recognizer) override;

    // Scrolling geometry on this frame's range (GL thread).
    float SaturateY(float v) const;
    // A scroll position near `s` that shows entry `index` whole where it fits.
    float CalcY(int index, float s) const;
    // The scroll jumps to `v`; the focus follows one entry at a time, into the view.
    void MoveFocus(float v);
    // Focus on `index`; the scroll moves to show it in kFocusFrames frames.
    void ChangeFocus(int index);
    // The entry whose text band holds screen row `y`, or -1.
    int GetTouchItem(int y) const;
    // 0 when the point lies on the focused entry's text, else -1.
    int GetAction(int x, int y) const;
    // The first entry drawn at scroll position `s`: the one before the first whose top is at
    // or below the top of the screen.
    int FindFirstDrawn(float s) const;

    void PlayVoice();
    // Asks whether to jump to the focused entry.
    void QuickLoad();
    void OnQuickLoad(int phase, int button);
    // Opens: the list slides in, then the input task starts. Called by First.
    void Start();
    void Close();
    // The input task, once a frame.
    bool Main(bool& active);

    // State, for the loading task, the tests and the benchmark (GL thread).
    const Range& GetRange() const { return view_; }
    // Valid once the range says `replayed`, for the entries inside it.
    const std::vector<PageInfo>& GetPages() const { return pages_; }
    int GetFocus() const { return focus_; }
    float GetScroll() const { return scroll_.GetCurrentPos(); }
    bool IsScrolling() const { return scroll_.IsMoving() || fling_ != 0; }
    float GetOpen() const { return open_; }
    bool IsDialogOpen() const { return dialogOpen_; }
    bool IsClosing() const { return closing_; }
    bool IsJumping() const { return jump_; }
    bool IsShown() const { return atlas_ != nullptr; }
    bool IsCursorShown() const { return dialogOpen_ || keysUsed_; }
    // After the worker has replayed: the data with the position of the entry jumped to.
    const GameData& GetGameData() const { return data_; }
    const std::vector<std::unique_ptr<String>>& GetStrings() const { return strings_; }
    const String* FindString(int index) const;
    const MessageVoicePlayer& GetVoicePlayer() const { return voice_; }
    const ScrollBar& GetScrollBar() const { return scrollBar_; }

private:
    enum PRESS { PRESS_LIST = -1, PRESS_NONE = 0, PRESS_BACK = 1 };

    void ThreadMain();
    // The worker's steps: the replay, then the layout from the current entry outwards.
    bool Replay();
    void LayOut(int current);
    void ReadKeys();
    void ReadWheel();
    void ReleaseBack();
    // Gives the story back at once: the error sound, both callbacks, closed.
    void Abandon();
    bool OnBack(int x, int y) const;
    // A movement within kFlatDragDegrees of the horizontal.
    static bool IsFlat(int dx, int dy);
    float EntryTop(int index) const { return static_cast<float>(pages_[static_cast<size_t>(index)].y); }
    float EntryBottom(int index) const;
    String* BuildString(int index);
    void DropStrings(float bandTop, float bandBottom);
    void RenderString(String& string, const Matrix& wvp);
    void RenderCursor(const Matrix& list, float s) const;
    void RenderLines(const Matrix& list, const std::vector<int>& visible, float s) const;
    void RenderFrame() const;

    GestureRecognizer recognizer_;
    Callback callback_;
    JumpHandler jumpHandler_;
    // The first pool: loading, opening and closing steps, the question; the second: Main.
    TaskPool pool_;
    TaskPool mainPool_;
    std::unique_ptr<TXA4> atlas_;
    GameData data_;
    bool closed_ = false;
    bool jump_ = false;
    bool dialogOpen_ = false;
    bool closing_ = false;
    bool keysUsed_ = false;
    float open_ = 0.0f;
    int focus_ = 0;
    Range view_;
    Mover scroll_{0.0f};
    float fling_ = 0.0f;
    ScrollBar scrollBar_;
    std::vector<PageInfo> pages_;
    std::vector<std::unique_ptr<String>> strings_;
    int pressTarget_ = PRESS_LIST;
    Mover backHighlight_{0.0f};
    int pressedEntry_ = -1;
    MessageVoicePlayer voice_;
    // Keeps the heroine's names: the worker's layout reads no save data.
    DefaultPronouner pronouner_;
    const Font* font_;
    const Script* script_;
    SystemData system_;
    bool outlineShifted_ = false;
    std::unique_ptr<Layouter> layouter_;

    // Shared with the worker, under mutex_.
    std::mutex mutex_;
    Range shared_;
    std::atomic<bool> running_{true};
    // Held until the worker has laid out everything, so that fixed-step runs open the list in
    // the same frame whatever the worker's speed.
    BackgroundWork::Ticket busy_;
    std::thread worker_;
};

// The backlog over the story of `data`, or null when nothing has been read yet (GL thread).
std::unique_ptr<Task> CreateMessageBrowser(const MessageBrowser::Callback& callback, const GameData& data,
                                           MessageBrowser::JumpHandler jump = {});

}  // namespace rinto
