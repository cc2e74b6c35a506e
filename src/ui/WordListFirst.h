// The word list's loading step: "/wordlist.txa", then the opening. GL thread only.
#pragma once

#include "ui/MenuAtlas.h"
#include "ui/WordList.h"

namespace rinto {

class WordList::First : public MenuAtlas {
public:
    explicit First(WordList* list) : MenuAtlas("/wordlist.txa"), list_(list) {}

protected:
    void OnReady(std::unique_ptr<TXA4> atlas) override;
    void OnFailed() override;

private:
    WordList* list_;
};

}  // namespace rinto
