/*
 * Gives the list its pictures before starting it, since Render needs them, or fails it.
 */
#include "ui/WordListFirst.h"

#include <utility>

#include "graphics/TXA4.h"

namespace rinto {

void WordList::First::OnReady(std::unique_ptr<TXA4> atlas) {
    list_->SetAtlas(std::move(atlas));
    list_->Start();
}

void WordList::First::OnFailed() {
    list_->Fail();
}

}  // namespace rinto
