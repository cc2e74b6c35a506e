/*
 * Turns a printf-style message into text first and takes the lock only to deliver it, either to
 * the sink or to standard error and the log file. One mutex guards the file handle, the sink and
 * its user pointer, so lines from different threads do not mix and no destination changes halfway
 * through a line.
 */
#include "host/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace host {
namespace {

std::mutex g_logMutex;
FILE* g_logFile = nullptr;
LogSink g_sink = nullptr;
void* g_sinkUser = nullptr;

}  // namespace

void LogV(const char* format, va_list args) {
    char stackBuffer[1024];
    va_list copy;
    // The first vsnprintf uses up the list it reads, so it gets the copy and `args` stays fresh
    // for a second pass.
    va_copy(copy, args);
    int length = std::vsnprintf(stackBuffer, sizeof(stackBuffer), format, copy);
    va_end(copy);
    if (length < 0) return;

    std::vector<char> heapBuffer;
    const char* text = stackBuffer;
    // vsnprintf returns the length without the terminator: 1023 characters fit the stack buffer,
    // 1024 need 1025 bytes on the heap.
    if (static_cast<size_t>(length) >= sizeof(stackBuffer)) {
        heapBuffer.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(heapBuffer.data(), heapBuffer.size(), format, args);
        text = heapBuffer.data();
    }
    const bool hasNewline = length > 0 && text[length - 1] == '\n';

    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_sink) {
        g_sink(text, g_sinkUser);
        return;
    }
    std::fputs(text, stderr);
    if (!hasNewline) std::fputc('\n', stderr);
    if (g_logFile) {
        std::fputs(text, g_logFile);
        if (!hasNewline) std::fputc('\n', g_logFile);
        std::fflush(g_logFile);
    }
}

void Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogV(format, args);
    va_end(args);
}

bool SetLogFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logFile) {
        std::fclose(g_logFile);
        g_logFile = nullptr;
    }
    if (path.empty()) return true;
    g_logFile = std::fopen(path.c_str(), "a");
    return g_logFile != nullptr;
}

void SetLogSink(LogSink sink, void* user) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_sink = sink;
    g_sinkUser = user;
}

}  // namespace host
