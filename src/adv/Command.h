// The base of the story commands: one class per scenario command (ADV::MSGSET, ADV::SELECT,
// ...), built in the context's command area by the scene's listener operations.
//
// The constructor is the decode half: it applies the command's effect on the context's
// GameState through StoryDecoder at once, and may run on the scene loader's worker, so it
// touches nothing but its context (the scene pointer may be null there). The three stepping
// modes each return 1 when the command is finished and 0 when stepping stops at it:
//   Run()    plays it on screen; called once per frame until it returns 1 (GL thread only);
//   Skip()   passes over it when looking ahead (event skip); 0 stops the look-ahead here;
//   Resume() passes over it in a replay; 0 stops the replay here and the command stays
//            current, to be played by Run() afterwards.
// Skip and Resume run on whichever thread steps the context and touch only the context.
#pragma once

#include <cstddef>

#include "adv/ADV.h"

namespace rinto {

class ADV::Command {
public:
    Command(ADV* scene, Context* context) : scene_(scene), context_(context) {}
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    virtual int Resume() { return 1; }
    virtual int Skip() { return 1; }
    virtual int Run() = 0;

    // Commands live in their context's command area, so there is no allocation per command and
    // at most one command per context. Context::Build checks the size at compile time.
    static void* operator new(size_t size, ADV* scene, Context* context);
    // Matches the placement form for a constructor that throws; the area is not freed.
    static void operator delete(void* /*area*/, ADV* /*scene*/, Context* /*context*/) {}
    static void operator delete(void* /*area*/) {}
    // Runs the destructor; the area stays the context's.
    static void Delete(Command* command) {
        if (command) command->~Command();
    }
    struct Deleter {
        void operator()(Command* command) const { Delete(command); }
    };

protected:
    ADV* scene_;
    Context* context_;
};

}  // namespace rinto
