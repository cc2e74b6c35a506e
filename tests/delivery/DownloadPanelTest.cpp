/*
 * Drives the download panel through its public methods on a hosted scene and checks texts, bar and
 * layout. The panel gets a function that stores posted work in the fixture instead of running it,
 * so a test decides with RunPosted when a button's handler runs. Message and progress views share
 * one base layer, and the tests read them back through the panel's getters or the widget tree.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "delivery/DownloadPanel.h"
#include "delivery/HostFixture.h"
#include "host/ButtonWidget.h"
#include "host/TextWidget.h"
#include "host/Widget.h"

namespace rinto::test {
namespace {

class DownloadPanelTest : public HostedTest {
protected:
    DownloadPanel MakePanel(bool testBuild = false) {
        return DownloadPanel(
            &scene_->Root(), "http://content.example/", testBuild,
            [this](std::function<void()> function) { posted_.push_back(std::move(function)); });
    }
    // Takes the list away before running it, because a handler may post again; such work lands in
    // the emptied posted_ and waits for the next call.
    void RunPosted() {
        std::vector<std::function<void()>> posted;
        posted.swap(posted_);
        for (auto& function : posted) function();
    }
    std::vector<std::function<void()>> posted_;
};

TEST_F(DownloadPanelTest, AButtonsHandlerRunsAfterItsTouchAndMayRemoveThePanel) {
    DownloadPanel panel = MakePanel();
    const size_t before = scene_->Root().Children().size();
    int clicks = 0;
    panel.ShowMessage("通信エラー", {{"再試行", [&] {
                                          ++clicks;
                                          panel.Remove();
                                      }}});
    ASSERT_TRUE(panel.Shown());
    EXPECT_EQ(scene_->Root().Children().size(), before + 1);
    EXPECT_EQ(panel.MessageText(), "通信エラー");
    ASSERT_EQ(panel.Buttons().size(), 1u);

    Tap(*panel.Buttons()[0]);
    EXPECT_EQ(clicks, 0) << "nothing runs inside the touch";
    EXPECT_TRUE(panel.Shown());
    RunPosted();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(panel.Shown());
    EXPECT_EQ(scene_->Root().Children().size(), before);
}

TEST_F(DownloadPanelTest, ProgressViewShowsTheBarAndTheMegabytes) {
    DownloadPanel panel = MakePanel();
    panel.ShowProgress("データをダウンロード中です...");
    EXPECT_EQ(panel.SizeText(), "(0/0MB)");
    EXPECT_FLOAT_EQ(panel.BarPercent(), 5);
    // The bar starts at 5 percent and the download fills the other 95: 3 << 19 of 10 << 20 bytes
    // is 0.15, so 5 + 0.15 x 95 = 19.25. The label rounds down, 1.5 to 1.
    struct Case {
        u64 downloaded, total;
        const char* size;
        float percent;
    } cases[] = {
        {0, 0, "(0/0MB)", 5},
        {3 << 19, 10 << 20, "(1/10MB)", 19.25f},
        {10 << 20, 10 << 20, "(10/10MB)", 100},
        {12 << 20, 10 << 20, "(10/10MB)", 100},  // more than announced shows as all of it
    };
    for (const Case& c : cases) {
        panel.SetProgress(c.downloaded, c.total);
        EXPECT_EQ(panel.SizeText(), c.size);
        EXPECT_FLOAT_EQ(panel.BarPercent(), c.percent);
    }
    // A message replaces the progress view on the same base layer; counts no longer apply.
    host::Widget* base = panel.BaseLayer();
    panel.ShowMessage("データをインストール中です...", {});
    EXPECT_EQ(panel.BaseLayer(), base);
    EXPECT_EQ(panel.SizeText(), "");
    // Counts that arrive after the switch must leave the message alone.
    panel.SetProgress(1, 2);
    EXPECT_EQ(panel.MessageText(), "データをインストール中です...");
}

TEST_F(DownloadPanelTest, ProgressViewIsStackedInTheMiddle) {
    DownloadPanel panel = MakePanel();
    panel.ShowProgress("データをダウンロード中です...");
    // Text, 45 units, bar, size label, with equal margins above and below.
    const auto& widgets = panel.BaseLayer()->Children().back()->Children();
    ASSERT_EQ(widgets.size(), 4u);
    const host::RectF text = widgets[0]->StageBounds();
    const host::RectF bar = widgets[2]->StageBounds();
    const host::RectF size = widgets[3]->StageBounds();
    // Stage y grows upwards, so the text, at the top, has the largest y and the gap is measured
    // from the bar's upper edge.
    EXPECT_FLOAT_EQ(text.y - (bar.y + bar.height), 45);
    EXPECT_FLOAT_EQ(bar.y, size.y + size.height);
    EXPECT_FLOAT_EQ(1080 - (text.y + text.height), size.y);
    EXPECT_FLOAT_EQ(bar.width, 960);
    // A 960 wide bar centred at 960 runs from 480 to 1440.
    EXPECT_FLOAT_EQ(bar.x + bar.width / 2, 960);
}

TEST_F(DownloadPanelTest, TestBuildsNameTheServer) {
    for (bool testBuild : {false, true}) {
        DownloadPanel panel = MakePanel(testBuild);
        panel.ShowMessage("x", {});
        EXPECT_EQ(FindText(*panel.BaseLayer(), "Download Server : http://content.example/") != nullptr,
                  testBuild);
    }
}

}  // namespace
}  // namespace rinto::test
