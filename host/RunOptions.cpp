#include "host/RunOptions.h"

#include <charconv>
#include <cstring>

namespace host {
namespace {

bool ParseCount(const char* text, long minimum, long* value) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, *value);
    return ec == std::errc() && ptr == end && *value >= minimum;
}

bool ParseSize(const char* text, int* width, int* height) {
    const char* end = text + std::strlen(text);
    auto [afterWidth, ec1] = std::from_chars(text, end, *width);
    if (ec1 != std::errc() || afterWidth == end || (*afterWidth != 'x' && *afterWidth != 'X')) return false;
    auto [afterHeight, ec2] = std::from_chars(afterWidth + 1, end, *height);
    return ec2 == std::errc() && afterHeight == end && *width >= 16 && *height >= 16 && *width <= 16384 &&
           *height <= 16384;
}

}  // namespace

bool RunOptions::Parse(int argc, const char* const* argv, RunOptions* options, std::string* error) {
    RunOptions result;
    bool fixedStepGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        auto value = [&](const char** out) {
            if (i + 1 >= argc) {
                *error = flag + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        const char* text = nullptr;
        if (flag == "--help" || flag == "-h") {
            result.help = true;
        } else if (flag == "--headless") {
            result.headless = true;
        } else if (flag == "--fixed-step") {
            result.fixedStep = true;
            fixedStepGiven = true;
        } else if (flag == "--real-time") {
            result.fixedStep = false;
            fixedStepGiven = true;
        } else if (flag == "--test-build") {
            result.testBuild = true;
        } else if (flag == "--no-audio") {
            result.audio = false;
        } else if (flag == "--size") {
            if (!value(&text)) return false;
            if (!ParseSize(text, &result.windowWidth, &result.windowHeight)) {
                *error = std::string("--size wants WIDTHxHEIGHT (16 to 16384 each), not ") + text;
                return false;
            }
        } else if (flag == "--frames" || flag == "--screenshot-every") {
            if (!value(&text)) return false;
            long count = 0;
            if (!ParseCount(text, 1, &count)) {
                *error = flag + " wants a positive whole number, not " + text;
                return false;
            }
            (flag == "--frames" ? result.frames : result.screenshotEvery) = count;
        } else if (flag == "--screenshot-dir" || flag == "--input" || flag == "--data-dir" || flag == "--log" ||
                   flag == "--audio-wav" || flag == "--which") {
            if (!value(&text)) return false;
            if (*text == '\0') {
                *error = flag + " needs a non-empty value";
                return false;
            }
            if (flag == "--screenshot-dir") result.screenshotDir = text;
            if (flag == "--input") result.inputFile = text;
            if (flag == "--data-dir") result.dataDir = text;
            if (flag == "--log") result.logFile = text;
            if (flag == "--audio-wav") result.audioWav = text;
            if (flag == "--which") result.which = text;
        } else if (flag == "--set") {
            if (!value(&text)) return false;
            result.settings.push_back(text);
        } else {
            *error = "unknown option " + flag + " (see --help)";
            return false;
        }
    }
    if (!fixedStepGiven) result.fixedStep = result.headless;
    if (result.headless) result.audio = false;
    if (result.screenshotEvery > 0 && result.screenshotDir.empty()) {
        *error = "--screenshot-every needs --screenshot-dir";
        return false;
    }
    if (result.screenshotEvery == 0 && !result.screenshotDir.empty()) {
        *error = "--screenshot-dir needs --screenshot-every";
        return false;
    }
    *options = std::move(result);
    return true;
}

std::string RunOptions::Usage(const char* program) {
    return std::string("usage: ") + program + " [options]\n" +
           "  --headless               no window (offscreen video driver, EGL on the software renderer); audio off\n"
           "  --size WxH               window size in pixels (default 1280x720)\n"
           "  --frames N               quit after N frames\n"
           "  --fixed-step             every frame is 1/60 s and nothing sleeps (the default when headless)\n"
           "  --real-time              measure frame times and pace at 60 Hz (the default with a window)\n"
           "  --screenshot-every N     write a PNG of the displayed frame every N frames...\n"
           "  --screenshot-dir DIR     ...into DIR (created when missing)\n"
           "  --input FILE             scripted touches: lines of 'FRAME PHASE X Y [ID]' in the 1920x1080 screen,\n"
           "                           PHASE is began, moved, ended or cancelled; 'FRAME background' and\n"
           "                           'FRAME foreground' switch the application state\n"
           "  --data-dir DIR           where the document, caches and temporary directories live\n"
           "                           (default $XDG_DATA_HOME/rinto, or ~/.local/share/rinto)\n"
           "  --log FILE               also append the log to FILE\n"
           "  --set NAME=VALUE         override a build setting (see the list below)\n"
           "  --test-build             behave as a test build\n"
           "  --no-audio               no sound output\n"
           "  --audio-wav FILE         without sound output (headless or --no-audio), write what is mixed to FILE\n"
           "  --which PATH             name the installed archive that serves PATH (\"/systex.txa\") and exit\n"
           "  --help                   this text\n";
}

}  // namespace host
