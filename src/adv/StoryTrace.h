// The story trace (rinto-game --trace FILE): one line per story command the scene's own context
// decodes, in the line format of `rinto-tool snr run` (StoryCommand::Format), and notes that
// begin with "# " for scene changes, finished replays, saves and frame numbers. Every line is
// flushed as it is written, so a run that ends abruptly keeps what it traced. GL thread only.
#pragma once

#include <string>

namespace rinto {

class StoryTrace {
public:
    // Truncates or creates the file. False, with a log line, when it cannot be opened.
    static bool Open(const std::string& path);
    static void Close();
    static bool IsOpen();

    static void Command(const std::string& line);
    // "# " + text.
    static void Note(const std::string& text);
    // "# frame N" with the host's frame, before a note that belongs to a moment.
    static void Frame();
};

}  // namespace rinto
