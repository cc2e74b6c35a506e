/*
 * Composes three page groups into one texture, which Render then puts on the screen. Update
 * advances the pages and the wiper and exchanges the two trail textures; PreRender follows and
 * draws either the front page alone or both wipe pages plus their mix; Render only shows the
 * result. One framebuffer and one depth-stencil buffer serve all the targets in turn, so only one
 * scene can be open at a time.
 */
#include "layers/ScreenLayer.h"

#include <GLES2/gl2.h>

#include <utility>

#include "app/Application.h"
#include "graphics/DepthStencil.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"

namespace rinto {
namespace {

// Converting a float outside the int range is undefined, so such values give 0. The negated test
// catches NaN too, since its comparisons are false.
int Truncate(float value) {
    if (!(value > -2147483520.0f && value < 2147483520.0f)) return 0;
    return static_cast<int>(value);
}

}  // namespace

ScreenLayer::ScreenLayer() : Layer(nullptr) {
    Initialize(g_frameTex ? g_frameTex->GetWidth() : 960, g_frameTex ? g_frameTex->GetHeight() : 540);
}

ScreenLayer::ScreenLayer(unsigned width, unsigned height) : Layer(nullptr) {
    Initialize(width, height);
}

// Defined here because the header only forward-declares RenderTexture and DepthStencil, and
// unique_ptr needs the complete types to delete them.
ScreenLayer::~ScreenLayer() = default;

void ScreenLayer::Initialize(unsigned width, unsigned height) {
    width_ = width;
    height_ = height;
    texture_ = std::make_unique<RenderTexture>(width, height);
    texture_->ClearBits(0xFF000000);
    depthStencil_ = std::make_unique<DepthStencil>(width, height);
    framebuffer_ = std::make_unique<FrameBuffer>();
    previous_ = std::make_unique<LayerGroup>(false, nullptr);
    front_ = std::make_unique<LayerGroup>(false, nullptr);
    back_ = std::make_unique<LayerGroup>(false, nullptr);
}

void ScreenLayer::SetWiper(std::unique_ptr<Wiper>&& wiper) {
    wiper_ = std::move(wiper);
    // Only pointers move. With pages A, B, C as previous, front and back, the result is B, C, A,
    // so a pointer obtained earlier from GetBackLayer now points to the front page.
    std::unique_ptr<LayerGroup> formerPrevious = std::move(previous_);
    previous_ = std::move(front_);
    front_ = std::move(back_);
    back_ = std::move(formerPrevious);
    back_->CopyProperties(front_.get());
    back_->Clear();
}

void ScreenLayer::Clear() {
    wiper_.reset();
    previous_->Clear();
    front_->Clear();
    back_->Clear();
}

void ScreenLayer::Skip() {
    Layer::Skip();
    previous_->Skip();
    front_->Skip();
    back_->Skip();
    if (wiper_) wiper_->Skip();
}

void ScreenLayer::Update(float frames) {
    Layer::Update(frames);
    previous_->Update(frames);
    front_->Update(frames);
    back_->Update(frames);
    // A wiper that returns false has ended; the next PreRender then draws the front page alone and
    // frees the wipe textures.
    if (wiper_ && !wiper_->Update(frames)) wiper_.reset();
    if (GetPropertyValue(PROP_AFTERIMAGE) > 0.0f) {
        if (!afterimage_) {
            afterimage_ = std::make_unique<RenderTexture>(width_, height_);
            // The swap below makes this new texture the drawing target, while the frame already
            // shown becomes the first trail. Pointers from GetTexture change role with each such
            // swap.
            afterimage_->ClearBits(0xFF000000);
        }
        // The last frame becomes the trail's source; the next one is drawn into the other.
        std::swap(afterimage_, texture_);
    } else {
        afterimage_.reset();
    }
}

// Attaches the target to the shared framebuffer. OpenGL ES 2.0 requires attachments of equal size,
// so the target must match the width and height the depth-stencil buffer was made with.
void ScreenLayer::BeginScene(RenderTexture* target) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_->GetName());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->GetTexture(), 0);
    depthStencil_->Attach();
    glViewport(0, 0, GLsizei(target->GetWidth()), GLsizei(target->GetHeight()));
    glUseProgram(0);
    _targetWidth = target->GetWidth();
    _targetHeight = target->GetHeight();
}

void ScreenLayer::EndScene() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ScreenLayer::ClearDepthStencil() {
    // Write masks apply to clears as well, so both are opened first; a mask left at zero would
    // keep the old contents.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    ClearSurface(6, 0, 1.0f, 0);
}

void ScreenLayer::PreRender(const RenderParam& parent) {
    const RenderParam p = UpdateRenderParam(parent);
    GLint bound = 0;
    // The caller's framebuffer is remembered because the scenes below end by binding 0; the last
    // line binds it again.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (wiper_) {
        for (auto& texture : wipeTextures_) {
            if (!texture) texture = std::make_unique<RenderTexture>(width_, height_);
        }
        RenderTexture* oldPage = wipeTextures_[0].get();
        RenderTexture* newPage = wipeTextures_[1].get();
        // The old and the new page each get a texture of their own, as the wiper samples both
        // while it draws into the screen texture. The trail and the post-processing come after the
        // mix and so cover both pages.
        previous_->PreRender([&] { BeginScene(oldPage); }, [&] { EndScene(); }, p);
        front_->PreRender([&] { BeginScene(newPage); }, [&] { EndScene(); }, p);
        BeginScene(texture_.get());
        ClearDepthStencil();
        wiper_->Render(newPage->GetTexture(), oldPage->GetTexture());
        DrawBlur();
        PostProcess(GetColor(), GetFilter(), GetFilterParam());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        wipeTextures_[0].reset();
        wipeTextures_[1].reset();
        front_->PreRender([&] { BeginScene(texture_.get()); },
                          [&] {
                              // Runs while the screen texture is still bound, so the trail and the
                              // filter are applied to the finished page.
                              DrawBlur();
                              PostProcess(GetColor(), GetFilter(), GetFilterParam());
                              glBindFramebuffer(GL_FRAMEBUFFER, 0);
                          },
                          p);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
}

void ScreenLayer::Render(const RenderParam& /*parent*/, int order, bool opaquePass) {
    // The parent's transform already went into PreRender, so the finished texture is drawn
    // untransformed and in the opaque pass only.
    if (!opaquePass || !IsVisible()) return;
    DrawTargetTexture(texture_->GetTexture(), Shaders::SHADER_LAYER_NORMAL, Color(1, 1, 1, 1),
                      Color(1, 1, 1, 1), order);
}

void ScreenLayer::DrawBlur() {
    const int strength = Truncate(GetPropertyValue(PROP_AFTERIMAGE));
    // A strength between 0 and 1 truncates to 0: Update keeps a trail texture for it, but nothing
    // is drawn.
    if (!afterimage_ || strength <= 0) return;
    struct Vertex {
        float x, y, u, v;
    };
    static const Vertex kQuad[4] = {{0, 0, 0, 0}, {960, 0, 1, 0}, {0, 544, 0, 1}, {960, 544, 1, 1}};
    DisableDepthStencil();
    SetCullingMode(0);
    Shaders::SetTexture2D(0, afterimage_->GetTexture());
    Shaders::SetShaderAndWVP(
        Shaders::SHADER_LAYER_NORMAL,
        Matrix::Translation(-480.0f, -272.0f, 0.0f).Mul(GetMotionBlurTransform()).Mul(GetOrthoMatrix()));
    Shaders::SetBlend(Shaders::BLEND_PM_ALPHA);
    // All four channels get the same factor, as premultiplied blending needs: a strength of 300
    // gives 0.3 for colour and alpha alike.
    const float k = float(strength) * 0.001f;
    const int colorLocation = Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR);
    if (colorLocation >= 0) glUniform4f(colorLocation, k, k, k, k);
    Shaders::SetVertexArray(kQuad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace rinto
