// Checks of what the browser build has of its own, run in the page by tests/host/WebPlayerTest.mjs:
// the transport against the test server's fault routes, on a worker thread as the download
// thread runs it, the digest computed without a crypto library, and the movie player on the
// main thread with a WebGL context of its own. Prints one
// line per case and "N passed, N failed"; the exit status is the number of failures. Built by
// the browser configuration only, so it lives outside the desktop's test folders.
//
//   rinto-web-checks BASE_URL_OF_THE_FAULT_ROUTES [MOVIE_FILE]
#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/SHA256.h"
#include "delivery/HttpTransport.h"
#include "host/web/VideoMoviePlayer.h"

namespace {

using rinto::HttpTransport;

// Set by the worker when its last case has been reported. The frame callback does not end the
// program before that.
std::atomic<bool> g_transportDone{false};
// Both counters are atomic because two threads report: the worker for the transport, the main
// thread for the digests and the movie.
std::atomic<int> g_passed{0};
std::atomic<int> g_failed{0};

void Report(const char* name, bool ok, const std::string& detail) {
    std::printf("%s %s%s%s\n", ok ? "[ OK ]" : "[FAIL]", name, ok ? "" : ": ", ok ? "" : detail.c_str());
    (ok ? g_passed : g_failed) += 1;
}

std::string Describe(const HttpTransport::Result& result) {
    // Indexed by the status value, so the order of the names has to follow the enum.
    static const char* const kNames[] = {"ok", "server error", "write error", "stopped"};
    return std::string(kNames[result.status]) + (result.error.empty() ? "" : " (" + result.error + ")");
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

void Run(const std::string& base) {
    std::unique_ptr<HttpTransport> http = HttpTransport::Create(base);
    const HttpTransport::Progress go = [](rinto::u64) { return true; };

    std::string text;
    HttpTransport::Result result = http->GetText(base + "ok", 100, text, go);
    Report("a whole body arrives as text", result.ok() && text == "hello world",
           Describe(result) + " " + text);

    rinto::u64 length = 0;
    result = http->Head(base + "large", length, go);
    Report("HEAD gives the length", result.ok() && length == 3u << 20,
           Describe(result) + " " + std::to_string(length));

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
    // Each byte depends on its position beyond the 256-byte cycle of the multiplication: byte 256
    // is 1792, cut to 0 like byte 0, but byte 512 becomes 1 through the shifted term. The loop is
    // skipped when the size is already wrong.
    for (size_t i = 0; pattern && i < file.size(); ++i) pattern = file[i] == rinto::u8(i * 7 + (i >> 9));
    Report("a file arrives whole, in pieces, with progress",
           result.ok() && pattern && pieces > 1 && !seen.empty() && seen.back() == 3u << 20,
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
        // The kind picks the call and its limit. "ok" is 11 bytes long, so it serves both as a
        // file expected to have 12 bytes and as a text allowed only 5.
        if (r.kind == 0) result = http->GetText(url, 1000, body, go);
        if (r.kind == 1) result = http->GetFile(url, 11, sink, go);
        if (r.kind == 2) result = http->GetFile(url, 12, sink, go);
        if (r.kind == 3) result = http->GetText(url, 5, body, go);
        Report(r.name, result.status == HttpTransport::STATUS_SERVER_ERROR && Contains(result.error, r.words),
               Describe(result));
    }

    errno = 0;
    // The writer refuses the first piece it is given and leaves a reason in errno. The transport
    // has to pick that value up before another call on the way out changes it.
    result = http->GetFile(
        base + "ok", 11,
        [](const rinto::u8*, size_t) {
            errno = ENOSPC;
            return false;
        },
        go);
    Report("a refusing writer ends the transfer with its errno",
           result.status == HttpTransport::STATUS_WRITE_ERROR && result.writeErrno == ENOSPC,
           Describe(result));

    // The server sends a few bytes and then nothing: only the progress callback can end it.
    int calls = 0;
    // The 20th call is the first to answer false. A higher count would mean that the transport
    // went on after being told to stop, a lower one that the request ended for another reason.
    result = http->GetText(base + "stall", 1000, text, [&](rinto::u64) { return ++calls < 20; });
    Report("progress runs while nothing arrives and can stop the request",
           result.status == HttpTransport::STATUS_STOPPED && calls == 20, Describe(result));

    result = http->GetText("ftp://127.0.0.1/ok", 100, text, go);
    Report("another protocol than the base URL's is refused",
           result.status == HttpTransport::STATUS_SERVER_ERROR, Describe(result));

    // Must follow the last Report: once the main thread reads true here, it prints the totals and
    // exits.
    g_transportDone.store(true);
}

// FIPS 180-2's examples; the 56-byte one fills a block up to where the length goes.
void CheckDigests() {
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    bool ok = true;
    std::string detail;
    for (const Case& c : cases) {
        rinto::SHA256 whole;
        whole.Update(c.message.data(), c.message.size());
        // The same bytes in pieces of every size from 1 to 130 bytes.
        rinto::SHA256 pieces;
        // The step uses the old size before the next one is worked out, so the pieces are 1, 2, 3
        // and so on up to 130, then 1 again. The 56-byte message is cut into pieces of 1 to 10
        // bytes, 55 in all, and a last one of 1. The million bytes run through the whole cycle of
        // 8515 bytes more than a hundred times, so pieces start and end at many places within a
        // block.
        for (size_t at = 0, size = 1; at < c.message.size(); at += size, size = size % 130 + 1) {
            // The last piece is clipped to what is left, otherwise it would read past the end of
            // the message.
            pieces.Update(c.message.data() + at, std::min(size, c.message.size() - at));
        }
        const std::string a = rinto::SHA256::ToHex(whole.Finish());
        const std::string b = rinto::SHA256::ToHex(pieces.Finish());
        if (a != c.digest || b != c.digest) {
            ok = false;
            // Names the message by its length, since one of them is a million characters long, and
            // gives both digests to show whether the whole or the pieced run went wrong.
            detail += std::to_string(c.message.size()) + " bytes: " + a + " / " + b + "; ";
        }
    }
    Report("the digest matches the standard's examples, whole and in pieces", ok, detail);
}

// One movie played to its end, a step per animation frame, as the runtime drives it.
class MovieCheck {
public:
    // Sets up in a fixed order: the context is created and made current, then the texture is made
    // in it, and only then is the player created, as it is handed that texture. Must run on the
    // main thread, where Step is called later, because the context is current only on the thread
    // that made it so.
    explicit MovieCheck(const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file) {
            std::fseek(file, 0, SEEK_END);
            // The position after seeking to the end is the file's size. It stays 0 if the file
            // cannot be opened, and the failure message shows it.
            sizeBytes_ = static_cast<rinto::u64>(std::ftell(file));
            std::fclose(file);
        }
        EmscriptenWebGLContextAttributes attributes;
        // Fills in the defaults. The structure is otherwise uninitialised and would ask for a
        // context with random settings.
        emscripten_webgl_init_context_attributes(&attributes);
        context_ = emscripten_webgl_create_context("#canvas", &attributes);
        emscripten_webgl_make_context_current(context_);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // The default minifying filter expects mipmaps, and a texture without them counts as
        // incomplete and samples black. Clamping on both axes is needed too, as GLES2 allows no
        // repeat on sizes that are not powers of two, which movies often have.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        host::MoviePlayer::Source source{path, 0, sizeBytes_};
        host::MoviePlayer::Options options;
        options.texture = texture_;
        player_ = host::MoviePlayer::Create(source, options);
        player_->Start();
    }

    // True once the movie has ended (or the check gave up on it).
    bool Step() {
        float matrix[16];
        // A true answer is counted as a new picture. Frames without one leave the count and the
        // flip flag as they were.
        if (player_->UpdateTexture(matrix)) {
            ++pictures_;
            // The matrix is stored by columns, so element 5 scales the vertical coordinate and
            // element 13 shifts it. With -1 and 1 the result is 1 - v: 0 becomes 1 and 1 becomes
            // 0. The flag holds the verdict on the latest picture only.
            flipped_ = matrix[5] == -1 && matrix[13] == 1;
        }
        // Keeps the highest time seen, so a player that reports a lower time once it has stopped
        // does not spoil the check.
        lastTime_ = std::max<int64_t>(lastTime_, player_->GetTime());
        // The step is counted before the player is asked, so a player stuck in preparing or
        // playing is given up on at step 3600. The steps_ < kMaxSteps condition in the report then
        // fails the case.
        if (++steps_ < kMaxSteps && (player_->IsPreparing() || player_->IsPlaying())) return false;
        int size[2] = {};
        player_->GetVideoSize(size);
        // Reads the texture while it still holds the last picture, so a movie that ends in black
        // would be reported as dark.
        const bool lit = AnyLitPixel(size[0], size[1]);
        Report("a movie plays to its end and its pictures reach the texture",
               steps_ < kMaxSteps && pictures_ > 5 && size[0] > 0 && size[1] > 0 && lastTime_ > 500 && lit &&
                   flipped_,
               "steps " + std::to_string(steps_) + ", pictures " + std::to_string(pictures_) + ", " +
                   std::to_string(size[0]) + "x" + std::to_string(size[1]) + ", " +
                   std::to_string(lastTime_) + " ms, " + (lit ? "lit" : "dark") + " of " +
                   std::to_string(sizeBytes_) + " bytes");
        // Step uses the player without testing it, so it must not be called again after it has
        // returned true. The frame callback drops the whole check at that point.
        player_.reset();
        return true;
    }

private:
    // One minute at 60 frames a second. A faster display reaches the limit sooner.
    static constexpr int kMaxSteps = 60 * 60;

    bool AnyLitPixel(int width, int height) const {
        if (width <= 0 || height <= 0) return false;
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // GLES2 cannot read a texture back directly, so it is attached to a temporary framebuffer
        // and glReadPixels reads from there.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        // Four bytes per pixel, matching the RGBA read below. The cast comes first so that the
        // product is not worked out in int.
        std::vector<rinto::u8> pixels(static_cast<size_t>(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            // Alpha is left out, since an opaque black picture would otherwise count as lit. The
            // colours must exceed 16, so nearly black pixels still count as dark.
            if (pixels[i] > 16 || pixels[i + 1] > 16 || pixels[i + 2] > 16) return true;
        }
        return false;
    }

    rinto::u64 sizeBytes_ = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    GLuint texture_ = 0;
    std::unique_ptr<host::MoviePlayer> player_;
    int steps_ = 0;
    int pictures_ = 0;
    int64_t lastTime_ = 0;
    bool flipped_ = false;
};

// Null when no movie was named on the command line and again once the movie is over, so the frame
// callback takes null to mean that nothing is left to play. Used on the main thread only.
std::unique_ptr<MovieCheck> g_movie;

// Drives the movie one step a frame and waits for the worker at the same time. The program ends in
// the first frame in which the movie is gone and the transport checks are done, whichever finishes
// last.
void OnAnimationFrame(void*) {
    if (g_movie && g_movie->Step()) g_movie.reset();
    if (g_movie || !g_transportDone.load()) return;
    emscripten_cancel_main_loop();
    std::printf("%d passed, %d failed\n", g_passed.load(), g_failed.load());
    emscripten_force_exit(g_failed.load());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string base = argc > 1 ? argv[1] : "";
    // Runs to its end before the worker starts, so the digest line is printed first.
    CheckDigests();
    std::thread(Run, base).detach();
    // Created after the worker has started, so the transport checks and the movie run side by
    // side.
    if (argc > 2) g_movie = std::make_unique<MovieCheck>(argv[2]);
    emscripten_set_main_loop_arg(OnAnimationFrame, nullptr, 0, 1);
    return 0;
}
