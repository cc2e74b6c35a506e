// A started application on the test's GL context, for the screens the download tasks and the
// first boot put into the host scene: HostScene with all services, the host's pictures from the
// build, an idle current scene, and touches on widgets as the engine would deliver them.
#pragma once

#include <memory>
#include <string>

#include "app/HostScene.h"
#include "support/GLTest.h"

namespace host {
class ButtonWidget;
class Widget;
}  // namespace host

namespace rinto::test {

class HostedTest : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A tap (began and ended) at the centre of `widget`.
    void Tap(const host::Widget& widget);
    // The first label under `root` showing exactly `text`, or button with that caption; null when
    // there is none.
    static const host::Widget* FindText(const host::Widget& root, const std::string& text);
    static const host::ButtonWidget* FindButton(const host::Widget& root, const std::string& caption);

    std::unique_ptr<HostScene> scene_;
};

}  // namespace rinto::test
