/*
 * Holds the story back until the atlas has loaded or failed, then creates the context and queues
 * one SceneLoader in start mode. Update is polled, and done_ keeps the start from happening twice.
 */
#include "adv/First.h"

#include <memory>

#include "adv/Context.h"
#include "adv/SceneLoader.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "script/Script.h"

namespace rinto {

ADV::First::First(ADV* scene, const GameData& data) : scene_(scene), data_(data) {
    if (!data_.used) data_ = NewGameData(0);
    atlas_.Open(kAtlasPath);
}

void ADV::First::Update(float /*frames*/) {
    if (done_) return;
    u32 size = 0;
    const u8* bytes = atlas_.IsOpen() ? atlas_.GetBuffer(size) : nullptr;
    // No bytes from an open entry that has not failed means it is still loading, so try again next
    // update.
    if (!bytes && atlas_.IsOpen() && atlas_.GetStatus() != CachedFile::STATUS_FAILED) return;
    if (!bytes) {
        host::Log("ADV : %s is missing; the story plays without its buttons", kAtlasPath);
    } else if (!scene_->GetAtlas()) {
        scene_->SetAtlas(std::make_unique<TXA4>(bytes, size));
    }
    atlas_.Close();
    auto context = std::make_unique<Context>(scene_, g_script.get(), data_);
    scene_->GetTaskPool().AddTask(std::make_unique<SceneLoader>(scene_, context, SceneLoader::MODE_START));
    done_ = true;
}

}  // namespace rinto
