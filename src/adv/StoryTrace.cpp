/*
 * Writes trace lines to one file shared by the whole program; while none is open, commands and
 * notes are dropped in WriteLine.
 */
#include "adv/StoryTrace.h"

#include <cstdio>

#include "app/Pad.h"
#include "host/Log.h"

namespace rinto {
namespace {

FILE* g_file = nullptr;

void WriteLine(const std::string& line) {
    if (!g_file) return;
    std::fputs(line.c_str(), g_file);
    std::fputc('\n', g_file);
    std::fflush(g_file);
}

}  // namespace

bool StoryTrace::Open(const std::string& path) {
    // Ends an earlier trace first, even if the new path then fails to open.
    Close();
    g_file = std::fopen(path.c_str(), "w");
    if (!g_file) host::Log("StoryTrace : cannot write %s", path.c_str());
    return g_file != nullptr;
}

void StoryTrace::Close() {
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
}

bool StoryTrace::IsOpen() {
    return g_file != nullptr;
}

void StoryTrace::Command(const std::string& line) {
    WriteLine(line);
}

void StoryTrace::Note(const std::string& text) {
    WriteLine("# " + text);
}

void StoryTrace::Frame() {
    // Tested here too, so no text is built while tracing is off.
    if (g_file) Note("frame " + std::to_string(Pad::GetFrame()));
}

}  // namespace rinto
