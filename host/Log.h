// The host's log: one line per call to standard error, and to the log file when one is set.
#pragma once

#include <cstdarg>
#include <string>

namespace host {

// Thread-safe. A trailing newline in the text is kept as the line end; none is added twice.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogV(const char* format, va_list args);

// Also writes every later line to `path` (appending). An empty path stops it. False when the file
// cannot be opened; standard error keeps working either way.
bool SetLogFile(const std::string& path);

// Tests capture the log through this; null restores the default sinks. Called under the log's
// lock, so the sink must not log.
using LogSink = void (*)(const char* line, void* user);
void SetLogSink(LogSink sink, void* user);

}  // namespace host
