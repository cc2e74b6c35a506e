// The host-widget screens of the download tasks, shown before (and beside) anything the game
// draws itself: a base layer over the whole screen (the host image "splash.png", dimmed, between
// two thin white bars, and in a test build the server's address) carrying either a message with
// buttons or a progress view with a bar and a size label. Building a view replaces the previous
// one; the base layer stays until Remove. GL thread only.
//
// Button handlers never run inside the touch that fired them: they are handed to the poster
// (the owning task's queue), because a handler that removes the panel would otherwise delete the
// button while its own touch handler is still running.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Types.h"

namespace host {
class ButtonWidget;
class NineSliceImage;
class TextWidget;
class Widget;
}  // namespace host

namespace rinto {

class DownloadPanel {
public:
    using Poster = std::function<void(std::function<void()>)>;
    struct Button {
        std::string caption;
        std::function<void()> onClick;
    };

    // `parent` is the widget tree the base layer goes into (HostScene's root); with none the
    // panel shows nothing.
    DownloadPanel(host::Widget* parent, std::string serverURL, bool testBuild, Poster poster);
    ~DownloadPanel();
    DownloadPanel(const DownloadPanel&) = delete;
    DownloadPanel& operator=(const DownloadPanel&) = delete;

    // A 40-point message centred on the screen, with the buttons in a row at the bottom.
    void ShowMessage(const std::string& text, const std::vector<Button>& buttons);
    // A 48-point text over a loading bar at 5 % and the size label "(0/0MB)".
    void ShowProgress(const std::string& text);
    // Bar and size label of the progress view; nothing when another view is up. A count above
    // the total shows as the total.
    void SetProgress(u64 downloadedBytes, u64 totalBytes);
    // Removes the base layer and everything on it.
    void Remove();

    bool Shown() const { return base_ != nullptr; }
    host::Widget* BaseLayer() const { return base_; }
    // What is shown, for tests and the debug overlay; empty when not shown.
    std::string MessageText() const;
    std::string SizeText() const;
    float BarPercent() const;
    const std::vector<host::ButtonWidget*>& Buttons() const { return buttons_; }

    static constexpr const char* kRetry = "再試行";

private:
    // The base layer, created on first use; the view's own widgets are cleared.
    host::Widget* Prepare();

    host::Widget* parent_;
    std::string serverURL_;
    bool testBuild_;
    Poster poster_;
    host::Widget* base_ = nullptr;
    host::Widget* content_ = nullptr;  // the view's widgets
    host::TextWidget* message_ = nullptr;
    host::NineSliceImage* bar_ = nullptr;
    host::TextWidget* size_ = nullptr;
    std::vector<host::ButtonWidget*> buttons_;
    float percent_ = 0;
};

}  // namespace rinto
