// The name entry's loading step: "/name.txa", then the opening. GL thread only.
#pragma once

#include "ui/MenuAtlas.h"
#include "ui/NameEntry.h"

namespace rinto {

class NameEntry::First : public MenuAtlas {
public:
    explicit First(NameEntry* entry) : MenuAtlas("/name.txa"), entry_(entry) {}

protected:
    void OnReady(std::unique_ptr<TXA4> atlas) override;
    void OnFailed() override;

private:
    NameEntry* entry_;
};

}  // namespace rinto
