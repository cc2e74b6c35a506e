/*
 * Turns the command line into a RunOptions value and holds the help text that describes it. Parse
 * walks the arguments once, handles the general flags itself and hands the rest to ParseStoryFlag;
 * both draw a flag's value through one lambda that advances the shared argument index. The small
 * helpers check number syntax and range through std::from_chars. Once the arguments are read,
 * defaults that depend on other flags are settled and contradictory combinations refused. The
 * result gathers in a local value that reaches the caller only on success.
 */
#include "host/RunOptions.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace host {
namespace {

// std::from_chars skips no blanks and takes no plus sign, and comparing ptr with end rejects
// trailing characters, so "10" passes but " 10", "+10" and "10s" do not. A number too big for long
// comes back as an error code. On false, `value` may still have been overwritten, as with 0
// against a minimum of 1.
bool ParseCount(const char* text, long minimum, long* value) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, *value);
    return ec == std::errc() && ptr == end && *value >= minimum;
}

// Reads the width up to an x or X, then the height from the character after it: "640x480" stops at
// the x with 640 and goes on at "480". "640", "640x" and "640x480p" fail, and so does "8x600",
// whose width is under 16. Both outputs may have changed on failure.
bool ParseSize(const char* text, int* width, int* height) {
    const char* end = text + std::strlen(text);
    auto [afterWidth, ec1] = std::from_chars(text, end, *width);
    if (ec1 != std::errc() || afterWidth == end || (*afterWidth != 'x' && *afterWidth != 'X')) return false;
    auto [afterHeight, ec2] = std::from_chars(afterWidth + 1, end, *height);
    return ec2 == std::errc() && afterHeight == end && *width >= 16 && *height >= 16 && *width <= 16384 &&
           *height <= 16384;
}

// Works as ParseCount does, with an upper bound too; both bounds are inclusive. Callers that
// narrow the result to int rely on the maximum to keep the cast lossless.
bool ParseInt(const char* text, long minimum, long maximum, long* value) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, *value);
    return ec == std::errc() && ptr == end && *value >= minimum && *value <= maximum;
}

// Splits at commas and lets the terminating NUL close the last item, so "3,0,12" gives 3, 0 and
// 12. An empty item fails in ParseInt, which rules out "1,,2", a trailing comma and an empty text;
// true therefore means at least one answer. On false, the items before the bad one remain in
// `answers`.
bool ParseAnswers(const char* text, std::vector<int>* answers) {
    answers->clear();
    const char* start = text;
    // Needs no loop condition: at the NUL the item is either refused or the last one, and both
    // return.
    for (const char* p = text;; ++p) {
        if (*p != ',' && *p != '\0') continue;
        // Copied because ParseInt needs NUL-terminated text, while an item may end at a comma.
        const std::string item(start, p);
        long answer = 0;
        if (!ParseInt(item.c_str(), 0, 32767, &answer)) return false;
        answers->push_back(static_cast<int>(answer));
        if (*p == '\0') return true;
        start = p + 1;
    }
}

// The story's flags; false when `flag` is not one of them. `value` takes the next argument.
template <class Value>
bool ParseStoryFlag(const std::string& flag, Value value, RunOptions* result, bool* ok, std::string* error) {
    // Two results are kept apart: the return value says whether the flag was recognised, `ok`
    // whether its value was good. A bad value returns true with `ok` false and `error` set, so
    // Parse does not report a known flag as unknown.
    const char* text = nullptr;
    long number = 0;
    *ok = true;
    if (flag == "--new-game") {
        result->newGame = true;
    } else if (flag == "--auto") {
        result->autoMode = true;
    } else if (flag == "--skip") {
        result->skipMode = true;
    } else if (flag == "--quit-after-story") {
        result->quitAfterStory = true;
    } else if (flag == "--selector") {
        // When no argument is left, `value` has already written the message, and `ok` carries the
        // failure. `value` is a copy of Parse's lambda, but it captures by reference, so taking an
        // argument still moves Parse's index.
        if (!(*ok = value(&text))) return true;
        if (!(*ok = ParseInt(text, -32768, 32767, &number)))
            *error = std::string("--selector wants -32768 to 32767, not ") + text;
        result->selector = static_cast<int>(number);
        // Kept beside the number because 0 is a valid selector, and Parse must tell "--selector 0"
        // from no selector.
        result->selectorGiven = true;
    } else if (flag == "--load") {
        if (!(*ok = value(&text))) return true;
        if (std::strcmp(text, "last") == 0) {
            result->loadLast = true;
        } else if ((*ok = ParseInt(text, 0, 99, &number))) {
            result->loadSlot = static_cast<int>(number);
        } else {
            *error = std::string("--load wants a slot 0 to 99 or 'last', not ") + text;
        }
    } else if (flag == "--answers") {
        // Repeating the flag replaces the earlier list, since ParseAnswers clears it first.
        if (!(*ok = value(&text))) return true;
        if (!(*ok = ParseAnswers(text, &result->answers))) {
            *error = std::string("--answers wants comma-separated positions 0 to 32767, not ") + text;
        }
    } else if (flag == "--route") {
        if (!(*ok = value(&text))) return true;
        // Kept apart from routeAnswers, because an empty list is a real route.
        result->route = true;
        // "-" is a route without choices, as rinto-tool route prints it.
        if (std::strcmp(text, "-") == 0) {
            result->routeAnswers.clear();
        } else if (!(*ok = ParseAnswers(text, &result->routeAnswers))) {
            *error = std::string("--route wants the answers as --answers takes them (or -), not ") + text;
        }
    } else if (flag == "--route-all") {
        result->routeAll = true;
    } else if (flag == "--max-routes" || flag == "--max-commands") {
        if (!(*ok = value(&text))) return true;
        // Both limits share one range, whose maximum fits a 32-bit long. ParseInt writes straight
        // into the option, so a refused number can land there, but Parse then drops the whole
        // result.
        long* bound = flag == "--max-routes" ? &result->maxRoutes : &result->maxCommands;
        if (!(*ok = ParseInt(text, 1, 1000000000, bound)))
            *error = flag + " wants 1 to 1000000000, not " + text;
    } else if (flag == "--wrong-rebuild") {
        result->wrongRebuild = true;
    } else if (flag == "--trace") {
        if (!(*ok = value(&text))) return true;
        if (!(*ok = *text != '\0')) *error = "--trace needs a non-empty value";
        result->traceFile = text;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Flags may come in any order, so the checks across flags wait until after the loop. Parsing stops
// at the first problem, and --help is no exception: "--help --frames 0" still fails on the second
// flag.
bool RunOptions::Parse(int argc, const char* const* argv, RunOptions* options, std::string* error) {
    // `options` is assigned from this at the very end, so a failed call leaves the caller's value
    // as it was.
    RunOptions result;
    bool fixedStepGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Takes the next argument whatever it looks like, so "--selector -5" and "--route -" work,
        // while "--log --auto" sets the log file to "--auto". The increment makes the loop skip
        // the argument taken.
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
            // Remembers an explicit choice, so that the headless default after the loop does not
            // replace it. If both step flags appear, the later one wins.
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
            // The minimum of 1 keeps 0 free to mean that the flag was not given, which the
            // screenshot checks after the loop rely on.
            if (!ParseCount(text, 1, &count)) {
                *error = flag + " wants a positive whole number, not " + text;
                return false;
            }
            (flag == "--frames" ? result.frames : result.screenshotEvery) = count;
        } else if (flag == "--screenshot-dir" || flag == "--input" || flag == "--data-dir" ||
                   flag == "--log" || flag == "--audio-wav" || flag == "--which") {
            if (!value(&text)) return false;
            // With empty values refused, an empty screenshotDir after the loop means that the flag
            // was absent.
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
        } else if (flag == "--seed") {
            if (!value(&text)) return false;
            const char* end = text + std::strlen(text);
            // Parsed as unsigned 64-bit, so a minus sign is a syntax error instead of wrapping to
            // a large seed, and a number above the maximum is out of range.
            auto [ptr, ec] = std::from_chars(text, end, result.seed);
            if (ec != std::errc() || ptr != end || ptr == text) {
                *error =
                    std::string("--seed wants a whole number from 0 to 18446744073709551615, not ") + text;
                return false;
            }
            // 0 is a valid seed, so its presence needs a flag of its own.
            result.seedGiven = true;
        } else if (flag == "--set") {
            if (!value(&text)) return false;
            // May be repeated; the entries keep their command-line order.
            result.settings.push_back(text);
        } else if (bool ok = true; ParseStoryFlag(flag, value, &result, &ok, error)) {
            if (!ok) return false;
        } else {
            *error = "unknown option " + flag + " (see --help)";
            return false;
        }
    }
    // Decided after the loop so that "--real-time --headless" and "--headless --real-time" agree:
    // both keep real time.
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
    // loadSlot stays -1 until a slot is given, so slot 0 counts as a load.
    const bool load = result.loadLast || result.loadSlot >= 0;
    if (result.newGame && load) {
        *error = "--new-game and --load exclude each other";
        return false;
    }
    if (result.selectorGiven && !result.newGame) {
        *error = "--selector needs --new-game";
        return false;
    }
    // An empty `answers` shows that --answers was absent, since ParseAnswers accepts no empty
    // list.
    if ((result.route || result.routeAll) && (result.newGame || load || !result.answers.empty())) {
        *error = "--route and --route-all start their own stories: no --new-game, --load or --answers";
        return false;
    }
    if (result.route && result.routeAll) {
        *error = "--route and --route-all exclude each other";
        return false;
    }

    *options = std::move(result);
    return true;
}

// The defaults and ranges in this text are typed by hand. They repeat the initialisers in
// RunOptions and the limits in the parsers, so a change there needs one here.
std::string RunOptions::Usage(const char* program) {
    return std::string("usage: ") + program + " [options]\n" +
           "  --headless               no window (offscreen video driver, EGL on the software renderer); "
           "audio off\n"
           "  --size WxH               window size in pixels (default 1280x720)\n"
           "  --frames N               quit after N frames\n"
           "  --fixed-step             every frame is 1/60 s and nothing sleeps (the default when headless)\n"
           "  --real-time              measure frame times and pace at 60 Hz (the default with a window)\n"
           "  --screenshot-every N     write a PNG of the displayed frame every N frames...\n"
           "  --screenshot-dir DIR     ...into DIR (created when missing)\n"
           "  --input FILE             scripted input, one event a line (docs/input.md): 'FRAME PHASE X Y "
           "[ID]'\n"
           "                           touches in the 1920x1080 screen (PHASE began, moved, ended, "
           "cancelled),\n"
           "                           'FRAME key NAME [down|up]', 'FRAME wheel N', 'FRAME text UTF8',\n"
           "                           'FRAME text-cancel', 'FRAME background', 'FRAME foreground'\n"
           "  --seed N                 fix the seed of every random choice, so that a run repeats exactly\n"
           "  --data-dir DIR           where the document, caches and temporary directories live\n"
           "                           (default $XDG_DATA_HOME/rinto, or ~/.local/share/rinto)\n"
           "  --log FILE               also append the log to FILE\n"
           "  --set NAME=VALUE         override a build setting (see the list below)\n"
           "  --test-build             behave as a test build\n"
           "  --no-audio               no sound output\n"
           "  --audio-wav FILE         without sound output (headless or --no-audio), write what is mixed to "
           "FILE\n"
           "  --new-game               start a new story right after start-up (selector 0, or --selector N)\n"
           "  --selector N             the scenario selector of --new-game\n"
           "  --load SLOT|last         start the story from save slot SLOT (0-99) or the last-played record\n"
           "  --answers LIST           comma-separated choice positions (0-based among the shown items),\n"
           "                           each given when a choice waits; afterwards choices wait for input\n"
           "  --auto, --skip           auto or skip mode on from the story's start\n"
           "  --trace FILE             one line per story command the scene decodes, as rinto-tool snr run\n"
           "                           prints them, and '# ' lines for scene changes, replays and saves\n"
           "  --quit-after-story       quit once the story has ended and its save is written: status 0,\n"
           "                           or 1 when the save failed\n"
           "  --which PATH             name the installed archive that serves PATH (\"/systex.txa\") and "
           "exit\n"
           "  --route LIST             play one route (answers as --answers takes them, - for none) in auto\n"
           "                           mode from a new game; at every choice and chapter start save, load "
           "and\n"
           "                           compare the rebuilt screen, music and looping effects with live "
           "play;\n"
           "                           status 1 at the first difference\n"
           "  --route-all              the same for every route rinto-tool route finds\n"
           "  --max-routes N           at most N routes for --route-all (default 10000)\n"
           "  --max-commands N         cut a route of --route-all after N story commands (default 100000)\n"
           "  --wrong-rebuild          test builds: loads leave the pages' alpha unrestored\n"
           "  --help                   this text\n";
}

}  // namespace host
