// FFmpeg's own messages go to the host's log, errors only: a damaged movie should cost one line
// per problem, not a screenful of decoder chatter. Any thread.
#pragma once

namespace host {

// Idempotent; the movie decoder and encoder call it before they use FFmpeg.
void RouteFFmpegLog();

}  // namespace host
