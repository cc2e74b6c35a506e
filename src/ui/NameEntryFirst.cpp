/*
 * Passes the loaded atlas on before opening the screen, or reports the failure.
 */
#include "ui/NameEntryFirst.h"

#include <utility>

#include "graphics/TXA4.h"

namespace rinto {

void NameEntry::First::OnReady(std::unique_ptr<TXA4> atlas) {
    entry_->SetAtlas(std::move(atlas));
    entry_->Start();
}

void NameEntry::First::OnFailed() {
    entry_->Fail();
}

}  // namespace rinto
