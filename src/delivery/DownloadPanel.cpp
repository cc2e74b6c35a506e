/*
 * Builds the two download views as widget trees and keeps the progress view up to date. Both Show
 * methods start with Prepare, which makes the base layer once and afterwards just empties the
 * content layer inside it. The widget tree owns the widgets; the panel keeps plain pointers to
 * those it reads or changes later, and Prepare and Remove reset them together with the widgets.
 * size_ doubles as the sign that the progress view is up.
 */
#include "delivery/DownloadPanel.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "host/ButtonWidget.h"
#include "host/ColorPanel.h"
#include "host/ImageWidget.h"
#include "host/NineSliceImage.h"
#include "host/TextWidget.h"
#include "host/Widget.h"

namespace rinto {
namespace {

// Positions are laid out in this space, with y counted from the bottom edge.
constexpr float kScreenWidth = 1920;
constexpr float kScreenHeight = 1080;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr host::Insets kButtonInsets = {24, 24, 48, 48};
constexpr host::Insets kBarInsets = {24, 24, 24, 24};
constexpr float kBarWidth = 960;
constexpr float kBarHeight = 48;
// Gap between the bottom of the progress text and the top of the bar.
constexpr float kTextToBar = 45;
// Distance between the centres of neighbouring buttons, not between their edges.
constexpr float kButtonSpacing = 440;

}  // namespace

DownloadPanel::DownloadPanel(host::Widget* parent, std::string serverURL, bool testBuild, Poster poster)
    : parent_(parent), serverURL_(std::move(serverURL)), testBuild_(testBuild), poster_(std::move(poster)) {}

// Remove still calls into the parent, so the parent has to outlive a panel that is shown.
DownloadPanel::~DownloadPanel() {
    Remove();
}

host::Widget* DownloadPanel::Prepare() {
    // These go first, so that no pointer is left to a widget that RemoveAllChildren is about to
    // drop.
    message_ = nullptr;
    bar_ = nullptr;
    size_ = nullptr;
    buttons_.clear();
    if (!parent_) return nullptr;
    if (base_) {
        content_->RemoveAllChildren();
        return content_;
    }
    // A plain full-screen node, so the children's positions are screen positions whatever the
    // picture's size.
    auto base = std::make_unique<host::Widget>();
    base->SetSize(kScreenWidth, kScreenHeight);
    if (auto picture = host::ImageWidget::FromFile("splash.png")) {
        picture->SetAnchor(0.5f, 0.5f);
        picture->SetPosition(kScreenWidth / 2, kScreenHeight / 2);
        picture->SetTint(0xA0FFFFFF);
        base->AddChild(std::move(picture));
    }
    for (float y : {960.0f, 118.0f}) {
        auto bar = std::make_unique<host::ColorPanel>(kWhite, kScreenWidth, 2);
        bar->SetAnchor(0, 0.5f);
        bar->SetPosition(0, y);
        base->AddChild(std::move(bar));
    }
    if (testBuild_) {
        auto label = std::make_unique<host::TextWidget>("Download Server : " + serverURL_, 32.0f, kWhite);
        label->SetAnchor(0, 0);
        label->SetPosition(0, 960);
        base->AddChild(std::move(label));
    }
    // The view's widgets get a node of their own, so that clearing a view leaves the picture, the
    // bars and the server label in place.
    auto content = std::make_unique<host::Widget>();
    content->SetSize(kScreenWidth, kScreenHeight);
    content_ = base->AddChild(std::move(content));
    base_ = parent_->AddChild(std::move(base));
    return content_;
}

void DownloadPanel::ShowMessage(const std::string& text, const std::vector<Button>& buttons) {
    host::Widget* content = Prepare();
    if (!content) return;
    auto label = std::make_unique<host::TextWidget>(text, 40.0f, kWhite);
    label->SetAnchor(0.5f, 0.5f);
    label->SetPosition(kScreenWidth / 2, kScreenHeight / 2);
    message_ = content->AddChild(std::move(label));
    // Centres the row on the screen: one button stands at 960, three stand at 520, 960 and 1400.
    // With no buttons the value is not used.
    const float firstX = kScreenWidth / 2 - kButtonSpacing * float(buttons.size() - 1) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // A throwaway text widget gives the caption's size, so each button grows with its text.
        const host::TextWidget measure(buttons[i].caption, 40.0f);
        auto button = std::make_unique<host::ButtonWidget>(buttons[i].caption, measure.Width() + 60,
                                                           measure.Height() + 30, 40.0f);
        button->SetBackground(host::NineSliceImage::FromFile("button.png", kButtonInsets));
        button->SetCaptionColor(0xFF000000);
        button->SetAnchor(0.5f, 0.5f);
        button->SetPosition(firstX + kButtonSpacing * float(i), 60);
        // The handler holds copies of the poster and the action and no pointer to the panel, so it
        // does not depend on the panel or the caller's button list. If either is empty, a click
        // does nothing.
        button->SetOnClick([poster = poster_, onClick = buttons[i].onClick] {
            if (poster && onClick) poster(onClick);
        });
        buttons_.push_back(content->AddChild(std::move(button)));
    }
}

void DownloadPanel::ShowProgress(const std::string& text) {
    host::Widget* content = Prepare();
    if (!content) return;
    auto label = std::make_unique<host::TextWidget>(text, 48.0f, kWhite);
    auto size = std::make_unique<host::TextWidget>("(0/0MB)", 40.0f, kWhite);
    const float a = label->Height();
    const float b = kBarHeight;
    const float c = size->Height();
    // Centres the whole column of text, gap, bar and size label. With a text 60 high and a label
    // 50 high the column is 203, the margin 438.5, the bar's top 536.5 and the label's top 488.5.
    const float margin = (kScreenHeight - (a + kTextToBar + b + c)) / 2;
    label->SetAnchor(0.5f, 1);
    label->SetPosition(kScreenWidth / 2, kScreenHeight - margin);
    message_ = content->AddChild(std::move(label));
    const float barTop = kScreenHeight - (margin + a + kTextToBar);
    // Just the body is kept in bar_, since its percentage is what changes. If an image cannot be
    // loaded the view goes on without it, and the size label still counts.
    for (const char* name : {"progressbg.png", "progressbody.png"}) {
        auto image = host::NineSliceImage::FromFile(name, kBarInsets);
        if (!image) continue;
        image->SetSize(kBarWidth, kBarHeight);
        image->SetAnchor(0.5f, 1);
        image->SetPosition(kScreenWidth / 2, barTop);
        host::NineSliceImage* added = content->AddChild(std::move(image));
        if (std::string(name) == "progressbody.png") bar_ = added;
    }
    size->SetAnchor(0.5f, 1);
    size->SetPosition(kScreenWidth / 2, kScreenHeight - (margin + a + kTextToBar + b));
    size_ = content->AddChild(std::move(size));
    // Has to come after size_ is set, because SetProgress returns at once without it.
    SetProgress(0, 0);
}

void DownloadPanel::SetProgress(u64 downloadedBytes, u64 totalBytes) {
    if (!size_) return;
    downloadedBytes = std::min(downloadedBytes, totalBytes);
    // Maps the download onto 5 to 100 %, so the bar is never quite empty: half of the bytes gives
    // 52.5. A total of zero stays at 5 and avoids the division.
    const float percent =
        totalBytes == 0 ? 5.0f : float(double(downloadedBytes) / double(totalBytes) * 95.0 + 5.0);
    percent_ = percent;
    if (bar_) bar_->SetPercent(percent);
    char text[64];
    // Whole units of 1048576 bytes, rounded down: 1572864 bytes show as 1.
    std::snprintf(text, sizeof(text), "(%d/%dMB)", int(downloadedBytes >> 20), int(totalBytes >> 20));
    // Small steps often give the same text, and then the label is left alone.
    if (size_->Text() != text) size_->SetText(text);
}

void DownloadPanel::Remove() {
    if (base_ && parent_) parent_->RemoveChild(base_);
    base_ = nullptr;
    content_ = nullptr;
    message_ = nullptr;
    bar_ = nullptr;
    size_ = nullptr;
    buttons_.clear();
}

std::string DownloadPanel::MessageText() const {
    return message_ ? message_->Text() : std::string();
}

std::string DownloadPanel::SizeText() const {
    return size_ ? size_->Text() : std::string();
}

float DownloadPanel::BarPercent() const {
    // percent_ keeps its last value after the view has gone, so size_ decides whether it counts.
    return size_ ? percent_ : 0.0f;
}

}  // namespace rinto
