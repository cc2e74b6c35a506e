// Scripted input for automated runs. One event per line, '#' starts a comment:
//
//   FRAME began|moved|ended|cancelled X Y [ID]   a touch in the 1920 x 1080 logical screen
//                                                 (origin top left, y down); ID defaults to 0
//   FRAME key NAME [down|up]                      a key goes down or up; without the third word
//                                                 it is pressed and let go in the same frame
//   FRAME wheel N                                 N wheel notches, positive away from the user
//   FRAME text UTF8                               the text-input dialog is answered with the rest
//                                                 of the line (trimmed; may be empty)
//   FRAME text-cancel                             the text-input dialog is cancelled
//   FRAME background | foreground                 the window is hidden or shown again
//
// Key names: up, down, left, right, pageup, pagedown, enter, space, escape, backspace, ctrl,
// delete, tab, home, end, a, h, mouse-right, and the names of what the game does with a key:
// decide (enter), cancel (escape), skip (ctrl), auto (a), hide (h).
//
// FRAME counts ticks of the frame clock from 1; an event is delivered just before that tick.
#pragma once

#include <string>
#include <vector>

#include "host/KeyListener.h"
#include "host/TouchListener.h"

namespace host {

struct ScriptedEvent {
    enum class Kind { Touch, Background, Foreground, KeyDown, KeyUp, Wheel, Text, TextCancel };
    long frame = 0;
    Kind kind = Kind::Touch;
    // Touch.
    TouchPhase phase = TouchPhase::Began;
    float x = 0;
    float y = 0;
    int id = 0;
    // KeyDown, KeyUp.
    Key key = Key::Enter;
    // Wheel: never 0.
    int notches = 0;
    // Text: valid UTF-8.
    std::string text;
};

class InputScript {
public:
    // False with `error` naming the line for a malformed line or a missing file.
    bool Load(const std::string& path, std::string* error);
    bool Parse(const std::string& text, std::string* error);

    // Events due at `frame`, in file order among equal frames. Frames must be asked for in
    // increasing order; events of frames skipped over are returned with the next call.
    std::vector<ScriptedEvent> Take(long frame);
    bool Finished() const { return next_ >= events_.size(); }
    // Whether a text-input answer (text or text-cancel) is still to come.
    bool TextAhead() const;
    const std::vector<ScriptedEvent>& Events() const { return events_; }

private:
    std::vector<ScriptedEvent> events_;
    size_t next_ = 0;
};

}  // namespace host
