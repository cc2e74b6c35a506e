/*
 * Keeps child layers in a vector sorted by id, with cleared ones at the front under -1, so a
 * binary search finds a live child. Update ages the cleared entries and drops the expired ones.
 * PreRender sorts the children for drawing, lets them and the effects fill their own textures, and
 * only then opens the group's target, draws and post-processes. For an offscreen group, Render
 * afterwards just shows the finished texture, so PreRender has to come first in a frame.
 */
#include "layers/LayerGroup.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <utility>

#include "app/Application.h"
#include "graphics/DepthStencil.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"
#include "host/Log.h"
#include "layers/EffectLayer.h"

namespace rinto {
namespace {

// Without a frame texture (tools, tests) the group uses the layer space's pixel size.
void FrameSize(unsigned& width, unsigned& height) {
    width = g_frameTex ? g_frameTex->GetWidth() : 960;
    height = g_frameTex ? g_frameTex->GetHeight() : 540;
}

}  // namespace

LayerGroup::LayerGroup(bool offscreen, const Layer* source) : Layer(source), offscreen_(offscreen) {}

LayerGroup::LayerGroup(const LayerGroup* source)
    : Layer(source), offscreen_(source == nullptr || source->offscreen_) {
    if (source == nullptr) return;
    for (const LayerInfo& info : source->items_) {
        std::unique_ptr<Layer> copy = info.layer ? info.layer->Clone() : nullptr;
        // A child that yields no clone is dropped, because Skip and Update call every stored layer
        // without a null check. Appending in source order keeps the ids sorted.
        if (copy) items_.push_back({info.id, info.remaining, std::move(copy)});
    }
}

LayerGroup::~LayerGroup() = default;

std::unique_ptr<Layer> LayerGroup::Clone() const {
    return std::make_unique<LayerGroup>(this);
}

// Gives the first entry whose id is not below the key. That can be the end or an entry with a
// larger id, so callers compare the id before using it. The same position is where a new id has to
// be inserted.
std::vector<LayerGroup::LayerInfo>::iterator LayerGroup::FindLayer(std::vector<LayerInfo>& items, int id) {
    return std::lower_bound(items.begin(), items.end(), id,
                            [](const LayerInfo& info, int key) { return info.id < key; });
}

std::vector<LayerGroup::LayerInfo>::const_iterator LayerGroup::FindLayer(const std::vector<LayerInfo>& items,
                                                                         int id) {
    return std::lower_bound(items.begin(), items.end(), id,
                            [](const LayerInfo& info, int key) { return info.id < key; });
}

void LayerGroup::SetLayer(int id, std::unique_ptr<Layer>&& layer) {
    if (id < 0) {
        host::Log("LayerGroup : invalid layer id %d", id);
        return;
    }
    auto it = FindLayer(items_, id);
    const bool found = it != items_.end() && it->id == id;
    if (!layer) {
        // Erasing takes effect at once, without the delay that ClearLayer offers.
        if (found) items_.erase(it);
        return;
    }
    if (found) {
        it->layer = std::move(layer);
    } else {
        items_.insert(it, LayerInfo{id, 0.0f, std::move(layer)});
    }
}

Layer* LayerGroup::GetLayer(int id) {
    if (id < 0) return nullptr;
    auto it = FindLayer(items_, id);
    return it != items_.end() && it->id == id ? it->layer.get() : nullptr;
}

const Layer* LayerGroup::GetLayer(int id) const {
    if (id < 0) return nullptr;
    auto it = FindLayer(items_, id);
    return it != items_.end() && it->id == id ? it->layer.get() : nullptr;
}

void LayerGroup::ClearLayer(int id, float delay) {
    if (id < 0) return;
    auto it = FindLayer(items_, id);
    if (it == items_.end() || it->id != id) return;
    // Written as a negation so that a NaN delay also erases at once; its countdown would never
    // compare as finished.
    if (!(delay > 0.0f)) {
        items_.erase(it);
        return;
    }
    it->id = kClearedId;
    it->remaining = delay;
    // The entry now has the lowest id and must move to the front, or the binary search would fail.
    // With ids 2, 5, 9, clearing 5 gives -1, 2, 9; the other entries keep their order.
    std::rotate(items_.begin(), it, it + 1);
}

void LayerGroup::CopyClearedLayers(const LayerGroup* other) {
    // This group's own cleared layers go first, even when there is no other group or it is this
    // one.
    RemoveCleared(true);
    if (other == nullptr || other == this) return;
    std::vector<LayerInfo> copies;
    for (const LayerInfo& info : other->items_) {
        if (info.id != kClearedId || !info.layer) continue;
        std::unique_ptr<Layer> copy = info.layer->Clone();
        if (copy) copies.push_back({kClearedId, info.remaining, std::move(copy)});
    }
    // Inserted in front of all live ids to keep the vector sorted, and in the order they had in
    // the other group.
    items_.insert(items_.begin(), std::make_move_iterator(copies.begin()),
                  std::make_move_iterator(copies.end()));
}

void LayerGroup::Clear() {
    items_.clear();
}

void LayerGroup::RemoveCleared(bool all) {
    std::erase_if(items_, [all](const LayerInfo& info) {
        return info.id == kClearedId && (all || info.remaining <= 0.0f);
    });
}

// Cleared layers are removed whatever time they have left, after they too have been skipped.
void LayerGroup::Skip() {
    Layer::Skip();
    for (LayerInfo& info : items_) info.layer->Skip();
    RemoveCleared(true);
}

void LayerGroup::Update(float frames) {
    Layer::Update(frames);
    for (LayerInfo& info : items_) {
        // Only cleared entries count down. A delay of 2 with one frame per call goes to 1, then 0,
        // and the layer is destroyed at the end of the second Update.
        if (info.id == kClearedId) info.remaining -= frames;
        info.layer->Update(frames);
    }
    RemoveCleared(false);
}

// The pointers are borrowed from items_ and dangle once a child is replaced or erased. Because the
// sort is stable, a cleared layer that ties with a live one stays behind it.
std::vector<Layer*> LayerGroup::GetSortedLayers() const {
    std::vector<Layer*> sorted;
    sorted.reserve(items_.size());
    for (const LayerInfo& info : items_) sorted.push_back(info.layer.get());
    std::stable_sort(sorted.begin(), sorted.end(), [](const Layer* a, const Layer* b) {
        const float pa = a->GetPropertyValue(PROP_PRIORITY);
        const float pb = b->GetPropertyValue(PROP_PRIORITY);
        if (pa != pb) return pa > pb;
        return a->GetSubZ() < b->GetSubZ();
    });
    return sorted;
}

RenderTexture* LayerGroup::GetTexture() {
    // The size is read only when the texture is made; a later change of the frame size does not
    // resize it.
    if (!texture_) {
        unsigned width = 0;
        unsigned height = 0;
        FrameSize(width, height);
        texture_ = std::make_unique<RenderTexture>(width, height);
        texture_->ClearBits(0xFF000000);
    }
    return texture_.get();
}

void LayerGroup::BeginScene() {
    RenderTexture* texture = GetTexture();
    // Takes its size from the texture, since OpenGL ES 2 requires all attachments of a framebuffer
    // to have the same dimensions.
    if (!depthStencil_) {
        depthStencil_ = std::make_unique<DepthStencil>(texture->GetWidth(), texture->GetHeight());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.GetName());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->GetTexture(), 0);
    depthStencil_->Attach();
    glViewport(0, 0, GLsizei(texture->GetWidth()), GLsizei(texture->GetHeight()));
    glUseProgram(0);
    _targetWidth = texture->GetWidth();
    _targetHeight = texture->GetHeight();
}

void LayerGroup::EndScene() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<Layer*> LayerGroup::ApplyEffects(const RenderParam& param, const std::vector<Layer*>& sorted) {
    std::vector<Layer*> list;
    list.reserve(sorted.size());
    for (Layer* layer : sorted) {
        // For A, E1, B, E2, C, where E1 and E2 are effects, E1 receives A, E2 receives E1 and B,
        // and the returned list is E2, C. An effect stays in the list itself, so its result is
        // drawn in place of what it took in.
        if (auto* effect = dynamic_cast<EffectLayer*>(layer)) {
            effect->PrepareTexture(param, list);
            list.clear();
        }
        list.push_back(layer);
    }
    return list;
}

void LayerGroup::PreRender(const std::function<void()>& begin, const std::function<void()>& end,
                           const RenderParam& parent) {
    const std::vector<Layer*> sorted = GetSortedLayers();
    const RenderParam p = UpdateRenderParam(parent);
    // Children and effects render to their own targets before begin runs. A nested offscreen group
    // binds its own framebuffer and then 0, which would redirect this group's drawing if its
    // target were already bound.
    for (Layer* layer : sorted) layer->PreRender(p);
    const std::vector<Layer*> list = ApplyEffects(p, sorted);
    if (begin) begin();
    // Clearing obeys the write masks, which the last BeginMask left closed for depth.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    ClearSurface(6, 0, 1.0f, 0);
    RenderLayers(p, list, 1);
    // Works on the picture just drawn, so it has to run before end releases the target.
    PostProcess(GetColor(), GetFilter(), GetFilterParam());
    if (end) end();
}

void LayerGroup::PreRender(const RenderParam& parent) {
    if (!offscreen_) return;
    PreRender([this] { BeginScene(); }, [this] { EndScene(); }, parent);
}

void LayerGroup::Render(const RenderParam& /*parent*/, int order, bool opaquePass) {
    // The texture is shown in one pass only, or it would be drawn twice per frame. Before the
    // first PreRender there may be no texture yet, and nothing is drawn.
    if (!opaquePass || !texture_ || !IsVisible()) return;
    // Both colours are white because PostProcess has already applied the group's colour and filter
    // to the texture.
    DrawTargetTexture(texture_->GetTexture(), Shaders::SHADER_LAYER_NORMAL, Color(1, 1, 1, 1),
                      Color(1, 1, 1, 1), order);
}

}  // namespace rinto
