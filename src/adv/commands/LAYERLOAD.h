// Loads a layer of a type (picture, bust-up, tile, animation, effect, movie, weather...) into
// the slot of each addressed id, on the page the id addresses. The layers stop while files
// arrive (unless flags bit 1 is set) and the new layers go in together once all are there.
// With flags bit 0 an id that already shows a layer keeps its properties and state.
//
// A type the game has no layer for, or a table entry the scenario lacks, empties the slot with
// a log line; a rebuilt screen does the same (CreateLoader serves both).
#pragma once

#include <memory>

#include "adv/Command.h"
#include "adv/LayerTargets.h"
#include "layers/LayerLoader.h"

namespace rinto {

class ADV::LAYERLOAD : public ADV::Command {
public:
    LAYERLOAD(ADV* scene, Context* context, const Scripter::ArgsLAYERLOAD& args);
    int Run() override;

    // CreateLayerLoader, with a log line when there is none. GL thread only.
    static std::unique_ptr<LayerLoader> CreateLoader(const Script* script, int type, const int* params);

private:
    enum : int { FLAG_KEEP = 1, FLAG_LIVE = 2 };

    void Place();

    Scripter::ArgsLAYERLOAD args_;
    LayerTargets targets_;
    u32 keepMask_ = 0;
    bool started_ = false;
    std::unique_ptr<LayerLoader> loaders_[LayerTargets::kMax];
};

}  // namespace rinto
