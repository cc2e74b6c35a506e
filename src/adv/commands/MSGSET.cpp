/*
 * Shows one message: the constructor decodes it into the game state and keeps its read and event
 * flags, which Skip and Run use later. Run starts the window once and then polls it.
 */
#include "adv/commands/MSGSET.h"

#include "adv/Context.h"
#include "base/SJIS.h"
#include "base/UTF.h"
#include "message/MessageLayer.h"

namespace rinto {

ADV::MSGSET::MSGSET(ADV* scene, Context* context, const Scripter::ArgsMSGSET& args)
    : Command(scene, context), args_(args) {
    GameState& state = context->GetState();
    StoryDecoder::Decode(state, *context, args);
    // Must follow Decode, so that the flags belong to this message.
    read_ = state.messageRead;
    event_ = state.event >= 0;
}

int ADV::MSGSET::GetMessageLayout(int value) {
    return value >= 0 && value <= 3 ? value : 0;
}

// The field is four bits wide, so values 4 to 15 can arrive; 5 becomes 0.
int ADV::MSGSET::GetMessageAlign(int value) {
    return value >= 0 && value <= 3 ? value : 0;
}

int ADV::MSGSET::Resume() {
    return context_->CheckCmds() ? 0 : 1;
}

int ADV::MSGSET::Skip() {
    return !event_ && context_->IsSkipReadOnly() && !read_ ? 0 : 1;
}

int ADV::MSGSET::Run() {
    MessageLayer* message = scene_->GetMessageLayer();
    if (!started_) {
        const int style = context_->GetState().windowStyle;
        MessageLayer::Option option;
        option.mode = (read_ ? MessageLayer::MODE_READ : 0) | (event_ ? MessageLayer::MODE_AUTO_PLAY : 0);
        // Style 33 gives layout 1 (33 & 15) and alignment 2 (33 >> 4).
        option.layout = static_cast<MessageLayer::LAYOUT>(GetMessageLayout(style & 15));
        option.align = GetMessageAlign((style >> 4) & 15);
        option.id = args_.readId;
        // A null text is shown as an empty message.
        message->Start(UTF::ToUTF8(SJIS::ToUTF16(args_.text ? args_.text : "")), option,
                       !scene_->IsSkipEnabled(context_));
        context_->UpdateLastData();
        started_ = true;
    }
    return args_.wait && message->IsRunning(-1) ? 0 : 1;
}

}  // namespace rinto
