/*
 * Sets up and tears down a host scene for tests and lets them act on its widgets. Tests search the
 * tree from its root for a label or button, then tap the widget found, which sends touches through
 * the scene.
 */
#include "delivery/HostFixture.h"

#include "app/Application.h"
#include "host/ButtonWidget.h"
#include "host/Files.h"
#include "host/TextWidget.h"
#include "host/Widget.h"

namespace rinto::test {
namespace {

class IdleScene : public Scene {
public:
    void Update(float) override {}
    void Render() override {}
};

}  // namespace

void HostedTest::SetUp() {
    GLTest::SetUp();
    host::Files::SetSearchPaths({RINTO_BINARY_DIR "/host-images"});
    scene_ = std::make_unique<HostScene>();
    ASSERT_TRUE(scene_->Initialize(1920, 1080, 960, 540));
    // Instead of the first boot.
    ChangeScene([] { return new IdleScene(); });
}

void HostedTest::TearDown() {
    // The scene goes before the picture paths it was started with are cleared.
    scene_.reset();
    host::Files::SetSearchPaths({});
}

void HostedTest::Tap(const host::Widget& widget) {
    const host::RectF bounds = widget.StageBounds();
    // The centre in stage coordinates: x 100 with width 40 gives 120.
    const host::Touch touch{0, bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
    scene_->DispatchTouch(host::TouchPhase::Began, touch);
    scene_->DispatchTouch(host::TouchPhase::Ended, touch);
}

const host::Widget* HostedTest::FindText(const host::Widget& root, const std::string& text) {
    if (const auto* label = dynamic_cast<const host::TextWidget*>(&root); label && label->Text() == text)
        return &root;
    for (const auto& child : root.Children()) {
        if (const host::Widget* found = FindText(*child, text)) return found;
    }
    return nullptr;
}

// Depth first, in child order. The root itself is not considered, only what lies below it; a
// button matches when a label inside it shows the caption.
const host::ButtonWidget* HostedTest::FindButton(const host::Widget& root, const std::string& caption) {
    for (const auto& child : root.Children()) {
        if (const auto* button = dynamic_cast<const host::ButtonWidget*>(child.get());
            button && FindText(*button, caption)) {
            return button;
        }
        if (const host::ButtonWidget* found = FindButton(*child, caption)) return found;
    }
    return nullptr;
}

}  // namespace rinto::test
