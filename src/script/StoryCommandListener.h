// A Scripter::Listener that routes every operation to one member of the derived class,
//
//   void OnCommand(Scripter* scripter, const Scripter::ArgsWIPE& args);
//
// so a listener that treats most commands alike (a replay, a trace, a log builder) writes a
// template for the common case and plain overloads for the commands it cares about:
//
//   class LogBuilder : public StoryCommandListener<LogBuilder> {
//   public:
//       template <typename Args>
//       void OnCommand(Scripter*, const Args&) {}
//       void OnCommand(Scripter* scripter, const Scripter::ArgsLOGSET& args);
//   };
//
// The operations are those of Scripter::Listener, expanded from script/StoryCommands.h; they
// are called as the Listener's are, on the thread that calls Parse().
#pragma once

#include "script/Scripter.h"

namespace rinto {

template <typename Derived>
class StoryCommandListener : public Scripter::Listener {
public:
#define RINTO_ROUTE_COMMAND(NAME, opcode, fields)                               \
    void On##NAME(Scripter* scripter, const Scripter::Args##NAME& args) final { \
        static_cast<Derived*>(this)->OnCommand(scripter, args);                 \
    }
    RINTO_STORY_COMMANDS(RINTO_ROUTE_COMMAND, RINTO_STORY_NO_FIELDS)
#undef RINTO_ROUTE_COMMAND
};

}  // namespace rinto
