// The browser's transport against the test server's fault routes (tests/host/WebPlayerTest.mjs),
// run in the page on a worker thread as the download thread runs it. Prints one line per case
// and "N passed, N failed"; the exit status is the number of failures. Built by the browser
// configuration only, so it lives outside the desktop's test folders.
#include <emscripten.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "delivery/HttpTransport.h"

namespace {

using rinto::HttpTransport;

// Stays at -1 while the checks run. Run stores the number of failures as its last act, so one
// value carries both "finished" and the exit status from the worker to the main thread.
std::atomic<int> g_failures{-1};
// Plain integers are enough for the two counters: only the worker thread touches them, and the
// main thread learns the result through g_failures.
int g_passed = 0;
int g_failed = 0;

void Report(const char* name, bool ok, const std::string& detail) {
    std::printf("%s %s%s%s\n", ok ? "[ OK ]" : "[FAIL]", name, ok ? "" : ": ", ok ? "" : detail.c_str());
    (ok ? g_passed : g_failed) += 1;
}

std::string Describe(const HttpTransport::Result& result) {
    // The status is used directly as an index, so these names must stay in the order of the enum's
    // values. A status added without a name here would read past the end.
    static const char* const kNames[] = {"ok", "server error", "write error", "stopped"};
    return std::string(kNames[result.status]) + (result.error.empty() ? "" : " (" + result.error + ")");
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void Run(const std::string& base) {
    std::unique_ptr<HttpTransport> http = HttpTransport::Create(base);
    const HttpTransport::Progress go = [](rinto::u64) { return true; };

    std::string text;
    HttpTransport::Result result = http->GetText(base + "ok", 100, text, go);
    Report("a whole body arrives as text", result.ok() && text == "hello world", Describe(result) + " " + text);

    rinto::u64 length = 0;
    result = http->Head(base + "large", length, go);
    Report("HEAD gives the length", result.ok() && length == 3u << 20, Describe(result) + " " + std::to_string(length));

    std::vector<rinto::u8> file;
    size_t pieces = 0;
    std::vector<rinto::u64> seen;
    result = http->GetFile(
        base + "large", 3u << 20,
        [&](const rinto::u8* data, size_t size) {
            file.insert(file.end(), data, data + size);
            ++pieces;
            return true;
        },
        [&](rinto::u64 received) {
            seen.push_back(received);
            return true;
        });
    bool pattern = file.size() == 3u << 20;
    // The multiplication alone repeats every 256 bytes, so the shifted term changes the sequence
    // every 512: byte 0 is 0, while byte 512 is 3584 + 1 = 3585, cut to 8 bits 1. A block dropped
    // or repeated inside the file therefore shows. A wrong size skips the loop, and the first
    // mismatch ends it.
    for (size_t i = 0; pattern && i < file.size(); ++i) pattern = file[i] == rinto::u8(i * 7 + (i >> 9));
    // More than one piece shows that the body was streamed and not handed over at once, and the
    // last progress value must be the full 3145728 bytes.
    Report("a file arrives whole, in pieces, with progress", result.ok() && pattern && pieces > 1 && !seen.empty() &&
                                                             seen.back() == 3u << 20,
           Describe(result) + " pieces " + std::to_string(pieces));

    struct Refusal {
        const char* name;
        const char* path;
        int kind;  // 0 text, 1 file of 11 bytes, 2 file of 12 bytes, 3 text of at most 5 bytes
        const char* words;
    } refusals[] = {
        {"a missing file is refused with its status", "missing", 1, "answered with the status 404"},
        {"a body without a length is refused", "nolength", 0, "gave no length"},
        {"a file of another length is refused before its body", "ok", 2, "is 11 bytes long, not 12"},
        {"a text above its limit is refused", "ok", 3, "is larger than 5 bytes"},
        {"a body cut short is refused", "short", 0, ""},
    };
    for (const Refusal& r : refusals) {
        std::string body;
        const auto sink = [](const rinto::u8*, size_t) { return true; };
        const std::string url = base + r.path;
        // One request runs per row. A kind outside 0 to 3 would run none and judge the result of
        // the case before it again.
        if (r.kind == 0) result = http->GetText(url, 1000, body, go);
        if (r.kind == 1) result = http->GetFile(url, 11, sink, go);
        if (r.kind == 2) result = http->GetFile(url, 12, sink, go);
        if (r.kind == 3) result = http->GetText(url, 5, body, go);
        Report(r.name, result.status == HttpTransport::STATUS_SERVER_ERROR && Contains(result.error, r.words),
               Describe(result));
    }

    // Cleared first, so that an ENOSPC found in the result comes from the writer below and not
    // from an earlier call.
    errno = 0;
    result = http->GetFile(base + "ok", 11, [](const rinto::u8*, size_t) {
        errno = ENOSPC;
        return false;
    }, go);
    Report("a refusing writer ends the transfer with its errno",
           result.status == HttpTransport::STATUS_WRITE_ERROR && result.writeErrno == ENOSPC, Describe(result));

    // The server sends a few bytes and then nothing: only the progress callback can end it.
    int calls = 0;
    // The callback answers true 19 times and false on the 20th call. Requiring exactly 20 also
    // proves that the transport does not ask again once it has been told to stop.
    result = http->GetText(base + "stall", 1000, text, [&](rinto::u64) { return ++calls < 20; });
    Report("progress runs while nothing arrives and can stop the request",
           result.status == HttpTransport::STATUS_STOPPED && calls == 20, Describe(result));

    result = http->GetText("ftp://127.0.0.1/ok", 100, text, go);
    Report("another protocol than the base URL's is refused", result.status == HttpTransport::STATUS_SERVER_ERROR,
           Describe(result));

    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    // Stored after the summary is printed, because the main thread ends the program as soon as it
    // sees a value of 0 or more.
    g_failures.store(g_failed);
}

// Polled by the main loop instead of joining the worker, so the page's main thread keeps returning
// to the browser while the requests run.
void WaitForChecks(void*) {
    const int failures = g_failures.load();
    if (failures < 0) return;
    emscripten_cancel_main_loop();
    // Ends the runtime even though the main loop had kept it alive, with the failure count as exit
    // status.
    emscripten_force_exit(failures);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string base = argc > 1 ? argv[1] : "";
    // std::thread keeps its own copy of the string, so the reference Run receives does not depend
    // on main's local variable.
    std::thread(Run, base).detach();
    // A rate of 0 ties the callback to the browser's animation frames. The final 1 makes the call
    // leave main without returning, so the return below is not reached.
    emscripten_set_main_loop_arg(WaitForChecks, nullptr, 0, 1);
    return 0;
}
