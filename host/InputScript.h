// Scripted input for automated runs. One event per line, '#' starts a comment:
//
//   FRAME began|moved|ended|cancelled X Y [ID]   a touch in the 1920 x 1080 logical screen
//                                                 (origin top left, y down); ID defaults to 0
//   FRAME background | foreground                 the window is hidden or shown again
//
// FRAME counts ticks of the frame clock from 1; an event is delivered just before that tick.
#pragma once

#include <string>
#include <vector>

#include "host/TouchListener.h"

namespace host {

struct ScriptedEvent {
    enum class Kind { Touch, Background, Foreground };
    long frame = 0;
    Kind kind = Kind::Touch;
    TouchPhase phase = TouchPhase::Began;
    float x = 0;
    float y = 0;
    int id = 0;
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
    const std::vector<ScriptedEvent>& Events() const { return events_; }

private:
    std::vector<ScriptedEvent> events_;
    size_t next_ = 0;
};

}  // namespace host
