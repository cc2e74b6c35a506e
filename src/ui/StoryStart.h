// The way the title and the extras start a story: the music stops and the screen closes (a black
// fade and bands from the top and bottom, over two seconds), then the story scene starts from a
// fresh game on the selector. GL thread only.
#pragma once

#include <memory>

#include "app/Task.h"

namespace rinto {

class Mover;

// Starts both movers (`black` linear, `bands` decelerating, to 1) and the music's stop; the task
// blocks the input until both are still, then switches to the story. The seed comes from the run
// seed, so a run with a fixed seed plays the same story. The movers must outlive the task.
std::unique_ptr<Task> CreateStoryStart(int selector, Mover& black, Mover& bands);

}  // namespace rinto
