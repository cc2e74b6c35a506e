// The fixed table of GLSL ES programs that all drawing goes through, and the state shared by
// them: current program, WVP matrix, blend mode, texture units and client-side vertex arrays.
// Every function is for the GL thread only and needs a current context.
#pragma once

#include <functional>
#include <string>

namespace rinto {

class Matrix;

class Shaders {
public:
    enum SHADER {
        SHADER_CLEAR,
        SHADER_FILL,
        SHADER_FILL_SOLID,
        SHADER_SPRITE_TEX1,
        SHADER_SPRITE_TEX2,
        SHADER_SPRITE_2D,
        SHADER_SPRITE_NT,
        SHADER_FONT,
        SHADER_FONT_BORDER,
        SHADER_LAYER_NORMAL,
        SHADER_LAYER_MONO,
        SHADER_LAYER_FILL,
        SHADER_LAYER_NEGATIVE,
        SHADER_LAYER_GAMMA,
        SHADER_DISSOLVE,
        SHADER_TAP_EFFECT,
        SHADER_WIPER_DEFAULT,
        SHADER_WIPER_MASK,
        SHADER_BLUR,
        SHADER_BLEND,
        SHADER_YUV,
        SHADER_NV12,
        SHADER_ANDROID_MOVIE,
        SHADER_COUNT
    };

    // Uniform slots. Slot 0 is always u_wvp; what slots 1 to 3 hold depends on the program, and
    // the aliases name them per program.
    enum UNIFORM {
        UNIFORM_WVP = 0,
        UNIFORM_SLOT1 = 1,
        UNIFORM_SLOT2 = 2,
        UNIFORM_SLOT3 = 3,
        UNIFORM_COUNT = 4,

        UNIFORM_COLOR = 1,         // u_color: CLEAR, FILL_SOLID, SPRITE_NT, LAYER_*
        UNIFORM_PARAM = 2,         // u_param: LAYER_*
        UNIFORM_COLOR1 = 1,        // u_color1: FONT
        UNIFORM_COLOR2 = 2,        // u_color2: FONT
        UNIFORM_DISTS = 1,         // u_dists: FONT_BORDER
        UNIFORM_BORDER_COLOR = 2,  // u_color: FONT_BORDER
        UNIFORM_MINMAX = 1,        // u_minmax: DISSOLVE, WIPER_MASK
        UNIFORM_PARAMS = 1,        // u_params: TAP_EFFECT
        UNIFORM_ALPHA = 1,         // u_alpha: WIPER_DEFAULT
        UNIFORM_DIST = 1,          // u_dist: BLUR
        UNIFORM_BLUR_COLOR = 2,    // u_color: BLUR
        UNIFORM_WEIGHT = 3,        // u_weight: BLUR
        UNIFORM_UVMATRIX = 1,      // u_uvmatrix: ANDROID_MOVIE
    };

    enum BLENDFUNC {
        BLEND_NO_COLOR,  // colour writes off: only depth and stencil are written
        BLEND_OPAQUE,
        BLEND_ALPHA,
        BLEND_ADD,
        BLEND_SUB,
        BLEND_PM_ALPHA,  // premultiplied source
        BLEND_PM_ADD,
        BLEND_PM_SUB,
        BLEND_COUNT
    };

    // Builds all programs; a failure in one does not stop the others. False when any shader or
    // program failed: the log text, prefixed "shader initialize failed.\n", then goes to the
    // failure screen (or only to the log when none is set). Once per context; call Finalize
    // before building again.
    static bool Initialize();
    static void Finalize();

    // Shows the log of a failed Initialize; the host installs it. An empty function removes it.
    static void SetFailureScreen(std::function<void(const std::string& log)> screen);
    // Replaces the source of that name ("clear_frag", ...) at the next Initialize; a null source
    // restores the built-in one. Lets tests break a program on purpose.
    static void SetSourceOverride(const char* sourceName, const char* source);

    // Nothing happens when the program is already current: no matrix is uploaded either.
    static void SetShader(SHADER shader, bool uploadWVP);
    // Stores the matrix and uploads it to the current program at once. Drawing into a texture
    // gets it with clip-space y negated, so that such textures are stored top row first.
    static void SetWVP(const Matrix& wvp);
    // Always re-selects the program, which therefore receives this matrix.
    static void SetShaderAndWVP(SHADER shader, const Matrix& wvp);
    // Leaves `unit` active.
    static void SetTexture2D(unsigned unit, unsigned texture);
    static void SetBlend(BLENDFUNC blend);
    // Points the current program's attributes at interleaved data in its own layout. Non-null
    // data is client memory (the array buffer is unbound); null keeps a bound buffer at offset 0.
    static void SetVertexArray(const void* vertices);
    // -1 when no program of the table is current or it lacks the uniform.
    static int GetUniformLocation(UNIFORM uniform);

    // GL name of a built program, 0 when it failed or before Initialize.
    static unsigned GetProgram(SHADER shader);
};

}  // namespace rinto
