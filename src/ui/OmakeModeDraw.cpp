/*
 * Draws the shared pieces in 1920 by 1080 screen coordinates, looking sprites up by name and
 * passing them to the sprite helpers, while fades and zooms are built from plain quads and
 * matrices.
 */
#include "ui/OmakeModeDraw.h"

#include "base/Matrix.h"
#include "base/Rect.h"
#include "graphics/Primitive.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "ui/SpriteDraw.h"

namespace rinto {
namespace {

void FillBlack(float top, float bottom, float alpha) {
    Primitive quad;
    quad.SetXYXY(0, top, 1920, bottom);
    quad.SetColor(FadeColor(0xFF000000, alpha));
    quad.DrawTile(Shaders::BLEND_ALPHA);
}

}  // namespace

unsigned OmakeSprite(const TXA4* atlas, const char* name) {
    return atlas ? atlas->GetTextureByName(name) : 0;
}

void SetZoom(const Point& centre, float amount) {
    // Moves the centre to the origin, scales, and moves it back, so that point stays fixed. The
    // result stays set until the next SetWVP.
    const Matrix zoom = Matrix::Translation(-centre.x, -centre.y, 0)
                            .Mul(Matrix::Scaling(amount, amount, 1))
                            .Mul(Matrix::Translation(centre.x, centre.y, 0));
    Shaders::SetWVP(zoom.Mul(ScreenProjection()));
}

void DrawRoomFrame(const TXA4* atlas, float backPress) {
    DrawSprite(OmakeSprite(atlas, "caption"), Rect(0, 0, 1920, 160), UVRect{}, 0xFFFFFFFF,
               Shaders::BLEND_ALPHA);
    DrawBlendedSprite(OmakeSprite(atlas, "back"), OmakeSprite(atlas, "back_flash"), Rect(1744, 28, 112, 112),
                      UVRect{}, 0xFFFFFFFF, backPress * 0.5f, Shaders::BLEND_ALPHA);
    DrawSprite(OmakeSprite(atlas, "obi"), Rect(0, 984, 1920, 96), UVRect{}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
}

void DrawStoryCurtain(float bands, float black) {
    if (bands > 0) {
        // The bands keep their height of 540 and slide in. At 0.5 they cover 0 to 270 and 810 to
        // 1080.
        FillBlack(540 * bands - 540, 540 * bands, 1);
        FillBlack(1080 - 540 * bands, 1620 - 540 * bands, 1);
    }
    if (black > 0) FillBlack(0, 1080, black);
}

}  // namespace rinto
