#include "message/SelectLayer.h"

namespace rinto {

SelectLayer::SelectLayer(TaskPool* pool) : Layer(nullptr), pool_(pool) {}

SelectLayer::~SelectLayer() = default;

void SelectLayer::Reset() {}
void SelectLayer::Clear() { items_.clear(); }
void SelectLayer::Start(const std::vector<std::string>& /*choices*/, unsigned flags) { flags_ = flags; }
int SelectLayer::GetStatus() const { return STATUS_IDLE; }
bool SelectLayer::IsItemMoving() const { return false; }
bool SelectLayer::ShowPress(int /*x*/, int /*y*/) { return false; }
bool SelectLayer::Tap(int /*x*/, int /*y*/) { return false; }
void SelectLayer::Cancel() {}
bool SelectLayer::PadUI(const Pad::KeyData& /*keys*/) { return false; }
int SelectLayer::GetTouchItem(int /*x*/, int /*y*/) const { return -1; }
void SelectLayer::Decide() {}
void SelectLayer::Skip() {}
void SelectLayer::Update(float frames) { Layer::Update(frames); }
void SelectLayer::Render(const RenderParam& /*parent*/, int /*order*/, bool /*opaquePass*/) {}

}  // namespace rinto
