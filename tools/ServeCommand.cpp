// rinto-tool serve: serves a published tree over HTTP until interrupted.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ContentServer.h"
#include "ToolArgs.h"
#include "ToolCommand.h"

namespace rinto::tool {
namespace {

void PrintUsage(FILE* out) {
    std::fprintf(
        out,
        "usage: rinto-tool serve DIR [--port N] [--bind ADDRESS] [--rate BYTES_PER_SECOND] [--isolate]\n\n"
        "Serves the files under DIR (a tree from `rinto-tool publish`) over HTTP, GET and HEAD with\n"
        "their exact lengths, until interrupted; each request is logged on standard output.\n"
        "--port N         port to listen on, 0 for any free one (default 8470)\n"
        "--bind ADDRESS   address to listen on (default 127.0.0.1, this machine only)\n"
        "--rate N         send files at about N bytes a second, as a slow network would\n"
        "--isolate        send the cross-origin isolation headers a page with threads needs\n"
        "                 (the browser build: scripts/web.sh serves build-web/ so)\n");
}

// Returns 0 after help or a normal stop, 1 when the server cannot start and 2 for a bad command
// line, so a script can tell the cases apart. Nothing is opened until the whole command line has
// been accepted.
int RunServe(int argc, char** argv) {
    std::string root;
    std::string bind = "127.0.0.1";
    int port = 8470;
    size_t rate = 0;
    bool isolated = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (IsHelpOption(arg)) {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--isolate") {
            isolated = true;
            continue;
        }
        if (arg == "--port" || arg == "--bind" || arg == "--rate") {
            if (i + 1 == argc) {
                std::fprintf(stderr, "serve: %s needs a value\n", arg.c_str());
                return 2;
            }
            // Stepping i here consumes the value, so the loop does not take it for DIR on its next
            // turn.
            const std::string value = argv[++i];
            if (arg == "--bind") {
                bind = value;
                continue;
            }
            char* end = nullptr;
            const long long number = std::strtoll(value.c_str(), &end, 10);
            if (arg == "--rate") {
                if (value.empty() || *end != '\0' || number < 1) {
                    std::fprintf(stderr, "serve: --rate must be a positive number of bytes a second\n");
                    return 2;
                }
                rate = size_t(number);
                continue;
            }
            // strtoll leaves end at the first character it could not use, so "80x" stops at the x
            // and is refused. The empty check matters here because an empty value parses as 0,
            // which is a valid port.
            if (value.empty() || *end != '\0' || number < 0 || number > 65535) {
                std::fprintf(stderr, "serve: --port must be a number from 0 to 65535\n");
                return 2;
            }
            port = int(number);
        } else if (root.empty() && arg.rfind("--", 0) != 0) {
            // Only the first plain argument lands here. A second one, or an unknown option, falls
            // through to the usage text.
            root = arg;
        } else {
            PrintUsage(stderr);
            return 2;
        }
    }
    if (root.empty()) {
        PrintUsage(stderr);
        return 2;
    }

    // The threads the server starts inherit the mask, so only sigwait below sees the signals.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // This has to come before Start. A signal that arrives while the server is still starting
    // stays pending until sigwait collects it, instead of killing the process.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ContentServer server(root);
    server.SetRateLimit(rate);
    server.SetIsolated(isolated);
    server.SetLogSink([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        // Standard output is fully buffered when it goes to a pipe or file, so without the flush
        // the log lines would appear late.
        std::fflush(stdout);
    });
    std::string error;
    if (!server.Start(bind, port, error)) {
        std::fprintf(stderr, "serve: %s\n", error.c_str());
        return 1;
    }
    // Asks the server for the port, because with --port 0 the requested number is not the one in
    // use.
    std::printf("serving %s on http://%s:%d/\n", root.c_str(), bind.c_str(), server.Port());
    std::fflush(stdout);
    int received = 0;
    // The main thread sleeps here while the server works. SIGINT and SIGTERM end the command
    // alike, so the number received is not looked at.
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}

}  // namespace

RINTO_TOOL_COMMAND(serve, "serve a published content tree over HTTP", RunServe);

}  // namespace rinto::tool
