// The body the input tasks of the extras' screens share: gestures take the frame first, and the
// keys get it when no gesture did and the screen is not leaving; an inactive task (a dialog or
// another task has the input) drops the gesture in progress. Returns whether the task goes on.
// `exiting` is read again after the keys, which may start the leaving.
#pragma once

#include "app/GestureRecognizer.h"

namespace rinto {

template <class ReadKeys>
bool RunScreenInput(GestureRecognizer& recognizer, bool& active, const bool& exiting, ReadKeys&& readKeys) {
    if (!active) {
        recognizer.Cancel();
        return !exiting;
    }
    if (!recognizer.Update() && !exiting) readKeys();
    active = false;
    return !exiting;
}

}  // namespace rinto
