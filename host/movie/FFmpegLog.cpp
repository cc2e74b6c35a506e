#include "host/movie/FFmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "host/Log.h"

namespace host {
namespace {

void Forward(void* context, int level, const char* format, va_list args) {
    if (level > AV_LOG_ERROR) return;
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    // av_log_format_line would add the context's name; one word of it is enough.
    const AVClass* avClass = context ? *static_cast<AVClass**>(context) : nullptr;
    const char* name = avClass && avClass->item_name ? avClass->item_name(context) : "ffmpeg";
    Log("movie : %s: %s", name, line);
}

}  // namespace

void RouteFFmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(Forward); });
}

}  // namespace host
