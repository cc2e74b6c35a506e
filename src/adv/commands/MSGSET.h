// A message: counts a position outside events and shows the text in the message window (at
// once while skipping). With the wait flag it finishes once the window has finished the text.
// A replay stops on the message that reaches its target, which is then shown by Run; a
// look-ahead stops on an unread message outside events while skip-read-only is on.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::MSGSET : public ADV::Command {
public:
    MSGSET(ADV* scene, Context* context, const Scripter::ArgsMSGSET& args);
    int Resume() override;
    int Skip() override;
    int Run() override;

    // Window style bits to the message layer's layout and alignment (0 ... 3; others 0).
    static int GetMessageLayout(int value);
    static int GetMessageAlign(int value);

private:
    Scripter::ArgsMSGSET args_;
    bool read_ = false;
    bool event_ = false;
    bool started_ = false;
};

}  // namespace rinto
