// The game's side of the host: the context it asks for, the view and stage it sets up at launch,
// and what going to the background and back means for it. GL thread only.
#pragma once

#include "host/AppListener.h"

namespace rinto {

class HostApp : public host::AppListener {
public:
    host::ContextAttributes OnContextAttributes() override;
    // Opens the view "Tavelle" if none exists, 1920 x 1080 shown whole, 60 frames a second, and
    // runs a new HostScene. A failed start still runs the scene (it shows the failure) but makes
    // the run's exit status 1.
    bool OnLaunch() override;
    // Stops the frames, sends "suspend" and saves the progress on a worker; the foreground sends
    // "resume" and restarts them.
    void OnEnterBackground() override;
    void OnEnterForeground() override;
    // Saves the progress and waits for the write, at most kQuitSaveSeconds.
    void OnTerminate() override;

    static constexpr int kQuitSaveSeconds = 5;
};

}  // namespace rinto
