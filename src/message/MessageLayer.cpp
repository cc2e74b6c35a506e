#include "message/MessageLayer.h"

#include "sound/VoicePlayer.h"

namespace rinto {

MessageLayer::MessageLayer() : Layer(nullptr), voice_(std::make_unique<VoicePlayer>(false)) {}

MessageLayer::~MessageLayer() = default;

void MessageLayer::Reset() {}
void MessageLayer::Clear() {}
void MessageLayer::Start(const std::string& /*text*/, const Option& option, bool /*animate*/) { option_ = option; }
void MessageLayer::Close(bool /*animate*/) {}
bool MessageLayer::Click() { return false; }
void MessageLayer::Skip() {}
void MessageLayer::Suspend(bool suspended) { suspended_ = suspended; }
bool MessageLayer::IsSuspending() const { return suspended_ || visibility_ < 1.0f; }
int MessageLayer::GetStatus() const { return 0; }
bool MessageLayer::IsRunning(int /*section*/) const { return false; }
bool MessageLayer::IsTextFading() const { return false; }
void MessageLayer::PlayVoice(const Voice* /*voice*/, float /*start*/, float /*end*/) {}
void MessageLayer::StopVoice() {}
bool MessageLayer::IsVoicePlaying() const { return false; }
bool MessageLayer::GetVoiceTime(unsigned long long& ms) const {
    ms = 0;
    return false;
}
void MessageLayer::DisableVoice() {}
int MessageLayer::GetMouth(int bustup) const { return voice_->GetMouth(bustup); }
void MessageLayer::Update(float frames) { Layer::Update(frames); }
void MessageLayer::Render(const RenderParam& /*parent*/, int /*order*/, bool /*opaquePass*/) {}
float MessageLayer::GetTextTop() const { return 0.0f; }

}  // namespace rinto
