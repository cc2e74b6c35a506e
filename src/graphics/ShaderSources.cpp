/*
 * Holds the GLSL texts that the program table in Shaders.cpp joins into pairs. A vertex text
 * places the vertex and hands colours and texture coordinates on through v_ varyings, and its
 * fragment text reads varyings of the same names, so the two must be changed together. Attributes,
 * uniforms and samplers are matched by name when a program is built, with u_tex0, u_tex1 and
 * u_tex2 tied to texture units 0, 1 and 2. The header has to be included here: its extern
 * declarations give these constexpr pointers the external linkage that namespace-scope constants
 * otherwise lack.
 */
#include "graphics/ShaderSources.h"

// Positions are row vectors on the left of u_wvp, matching Matrix. Colours arrive as bytes of a
// little-endian 0xAARRGGBB word, hence the .bgra swizzle.

namespace rinto {

// Takes positions that are already in clip space, so there is no matrix and slot 0 of the
// program's uniforms has an empty name. The raw string opens directly at #version because nothing
// but blanks and comments may come before that directive.
constexpr const char* clear_vert = R"(#version 100
attribute vec3 a_pos;
void main() {
    gl_Position = vec4(a_pos, 1.0);
}
)";

// A uniform renamed here without its entry in the program table still compiles, but its location
// becomes -1 and setting it then has no effect.
constexpr const char* clear_frag = R"(#version 100
precision mediump float;
uniform vec4 u_color;
void main() {
    gl_FragColor = u_color;
}
)";

// Worked example of the swizzle: the word 0xFF804020 lies in memory as 20 40 80 FF, so a_color
// reads red 20, green 40, blue 80. After .bgra, red is 80, green 40 and blue 20, as the word says.
constexpr const char* fill_vert = R"(#version 100
attribute vec3 a_pos;
attribute vec4 a_color;
uniform mat4 u_wvp;
varying lowp vec4 v_color;
void main() {
    gl_Position = vec4(a_pos, 1.0) * u_wvp;
    v_color = a_color.bgra;
}
)";

// lowp is enough for the colour: it covers at least -2 to 2, and the byte attributes are
// normalised to 0...1.
constexpr const char* fill_frag = R"(#version 100
precision mediump float;
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// The vertices carry no colour, which makes them 12 bytes instead of the 16 of fill_vert; one
// u_color serves the whole draw.
constexpr const char* fill_solid_vert = R"(#version 100
attribute vec3 a_pos;
uniform mat4 u_wvp;
void main() {
    gl_Position = vec4(a_pos, 1.0) * u_wvp;
}
)";

// The initialiser is a constant expression, so clear_frag must be defined above this line. Only
// the text is shared: overrides are looked up by name, so replacing clear_frag leaves the program
// built from fill_solid_frag on the built-in text.
constexpr const char* fill_solid_frag = clear_frag;

// v_uv0 and v_color must keep the names and types that sprite_tex1_frag declares, or the program
// fails to link.
constexpr const char* sprite_tex1_vert = R"(#version 100
attribute vec3 a_pos;
attribute vec4 a_color;
attribute vec2 a_uv;
uniform mat4 u_wvp;
varying lowp vec4 v_color;
varying mediump vec2 v_uv0;
void main() {
    gl_Position = vec4(a_pos, 1.0) * u_wvp;
    v_color = a_color.bgra;
    v_uv0 = a_uv;
}
)";

// Alpha is multiplied like the colours: vertex alpha 0.5 on texel alpha 0.5 gives 0.25, while
// opaque white vertices leave the texel unchanged. The program of sprite_2d_vert uses this text as
// well, so an edit reaches both.
constexpr const char* sprite_tex1_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
varying lowp vec4 v_color;
varying mediump vec2 v_uv0;
void main() {
    gl_FragColor = v_color * texture2D(u_tex0, v_uv0);
}
)";

// Both coordinate pairs travel in one four-component attribute, xy for u_tex0 and zw for u_tex1,
// which keeps the vertex at three attributes and 32 bytes.
constexpr const char* sprite_tex2_vert = R"(#version 100
attribute vec3 a_pos;
attribute vec4 a_color;
attribute vec4 a_uv;
uniform mat4 u_wvp;
varying lowp vec4 v_color;
varying mediump vec2 v_uv0;
varying mediump vec2 v_uv1;
void main() {
    gl_Position = vec4(a_pos, 1.0) * u_wvp;
    v_color = a_color.bgra;
    v_uv0 = a_uv.xy;
    v_uv1 = a_uv.zw;
}
)";

// The second texture acts as a filter on the first: where it is opaque white nothing changes, and
// where its alpha is 0 the pixel's alpha becomes 0.
constexpr const char* sprite_tex2_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform lowp sampler2D u_tex1;
varying lowp vec4 v_color;
varying mediump vec2 v_uv0;
varying mediump vec2 v_uv1;
void main() {
    gl_FragColor = v_color * texture2D(u_tex0, v_uv0) * texture2D(u_tex1, v_uv1);
}
)";

// Position and texture coordinates share a_pos, with z fixed at 0, so a vertex takes 20 bytes
// against 24 for sprite_tex1_vert. Its varyings must fit sprite_tex1_frag, with which it is
// linked.
constexpr const char* sprite_2d_vert = R"(#version 100
attribute vec4 a_pos;
attribute vec4 a_color;
uniform mat4 u_wvp;
varying lowp vec4 v_color;
varying mediump vec2 v_uv0;
void main() {
    gl_Position = vec4(a_pos.xy, 0.0, 1.0) * u_wvp;
    v_color = a_color.bgra;
    v_uv0 = a_pos.zw;
}
)";

// Already in clip space: draws the frame texture to the window.
constexpr const char* sprite_nt_vert = R"(#version 100
attribute vec4 a_pos;
varying mediump vec2 v_uv0;
void main() {
    gl_Position = vec4(a_pos.xy, 1.0, 1.0);
    v_uv0 = a_pos.zw;
}
)";

// a_r is interpolated across the glyph and picks the point between the two colours: 0 gives
// u_color1, 1 gives u_color2, and 0.25 gives three parts of the first to one of the second.
// Different values at the corners make a gradient.
constexpr const char* font_vert = R"(#version 100
attribute vec4 a_pos;
attribute float a_r;
uniform mat4 u_wvp;
varying mediump vec2 v_uv0;
varying mediump float v_r;
void main() {
    gl_Position = vec4(a_pos.xy, 0.0, 1.0) * u_wvp;
    v_uv0 = a_pos.zw;
    v_r = a_r;
}
)";

// Glyph coverage is in the red channel.
constexpr const char* font_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform vec4 u_color1;
uniform vec4 u_color2;
varying mediump vec2 v_uv0;
varying mediump float v_r;
void main() {
    vec4 c = mix(u_color1, u_color2, v_r);
    c.a *= texture2D(u_tex0, v_uv0).r;
    gl_FragColor = c;
}
)";

// Accepts the same 20-byte vertices as font_vert, so one vertex array can serve both the outline
// and the glyph itself.
constexpr const char* font_border_vert = R"(#version 100
attribute vec4 a_pos;
attribute float a_r;
uniform mat4 u_wvp;
varying mediump vec2 v_uv0;
void main() {
    gl_Position = vec4(a_pos.xy, 0.0, 1.0) * u_wvp;
    v_uv0 = a_pos.zw;
}
)";

// The outline is the densest coverage among eight offsets around the pixel.
constexpr const char* font_border_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform vec4 u_dists[4];
uniform vec4 u_color;
varying mediump vec2 v_uv0;
void main() {
    float m = 0.0;
    for (int k = 0; k < 4; ++k) {
        m = max(m, texture2D(u_tex0, v_uv0 + u_dists[k].xy).r);
        m = max(m, texture2D(u_tex0, v_uv0 + u_dists[k].zw).r);
    }
    vec4 c = u_color;
    c.a *= min(1.0, 1.5 * m);
    gl_FragColor = c;
}
)";

// Shared widely: the five layer programs link it directly, and the tap effect, default wipe and
// blur use it through aliases below. A change to its attribute or varying has to suit the fragment
// texts of them all.
constexpr const char* layer_vert = R"(#version 100
attribute vec4 a_pos;
uniform mat4 u_wvp;
varying mediump vec2 v_uv0;
void main() {
    gl_Position = vec4(a_pos.xy, 0.0, 1.0) * u_wvp;
    v_uv0 = a_pos.zw;
}
)";

// Also linked with sprite_nt_vert, which is why it relies on nothing but v_uv0 from the vertex
// side.
constexpr const char* layer_normal_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform vec4 u_color;
varying mediump vec2 v_uv0;
void main() {
    gl_FragColor = u_color * texture2D(u_tex0, v_uv0);
}
)";

// u_param.a moves towards grey, u_param.rgb tints the result (sepia and other tonings).
constexpr const char* layer_mono_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform vec4 u_color;
uniform vec4 u_param;
varying mediump vec2 v_uv0;
void main() {
    vec4 s = texture2D(u_tex0, v_uv0) * u_color;
    float grey = dot(s.rgb, vec3(0.299, 0.587, 0.114));
    vec4 m = vec4(grey, grey, grey, s.a);
    gl_FragColor = mix(s, m, vec4(u_param.aaa, 1.0)) * vec4(u_param.rgb, 1.0);
}
)";

// The alpha weight is 0, so the layer keeps its own alpha and its shape while the colour moves
// towards u_param.rgb. With u_param.a at 0.25, a red of 0.4 and a target of 0.8 give 0.4 * 0.75 +
// 0.8 * 0.25 = 0.5.
constexpr const char* layer_fill_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform vec4 u_color;
uniform vec4 u_param;
varying mediump vec2 v_uv0;
void main() {
    vec4 s = texture2D(u_tex0, v_uv0) * u_color;
    gl_FragColor = mix(s, vec4(u_param.rgb, 1.0), vec4(u_param.aaa, 0.0));
}
)";

// The inversion is mixed in by u_param.a before u_param.rgb tints it: a red of 0.2 becomes 0.8 at
// full strength and 0.5 at half. Alpha is the same on both sides of the mix, so it passes through.
constexpr const char* layer_negative_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform vec4 u_color;
uniform vec4 u_param;
varying mediump vec2 v_uv0;
void main() {
    vec4 s = texture2D(u_tex0, v_uv0) * u_color;
    vec4 n = vec4(1.0 - s.rgb, s.a);
    gl_FragColor = mix(s, n, vec4(u_param.aaa, 1.0)) * vec4(u_param.rgb, 1.0);
}
)";

// u_param.rgb holds a gamma per channel and must not be 0, since it is a divisor. A gamma of 2
// turns 0.25 into 0.5, a gamma of 1 changes nothing, and the exponent 1 leaves alpha as it was.
constexpr const char* layer_gamma_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform vec4 u_color;
uniform vec4 u_param;
varying mediump vec2 v_uv0;
void main() {
    vec4 s = texture2D(u_tex0, v_uv0) * u_color;
    gl_FragColor = pow(s, vec4(1.0 / u_param.rgb, 1.0));
}
)";

// Gives the picture and the second texture separate coordinates, so a mask need not cover the same
// area as the picture. The mask wipe and the NV12 program reuse this text.
constexpr const char* dissolve_vert = R"(#version 100
attribute vec2 a_pos;
attribute vec4 a_uv;
uniform mat4 u_wvp;
varying mediump vec2 v_uv0;
varying mediump vec2 v_uv1;
void main() {
    gl_Position = vec4(a_pos, 0.0, 1.0) * u_wvp;
    v_uv0 = a_uv.xy;
    v_uv1 = a_uv.zw;
}
)";

// The mask's red channel, stretched to the window u_minmax, becomes the alpha.
constexpr const char* dissolve_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform lowp sampler2D u_tex1;
uniform vec4 u_minmax;
varying mediump vec2 v_uv0;
varying mediump vec2 v_uv1;
void main() {
    float a = clamp(mix(u_minmax.x, u_minmax.y, texture2D(u_tex1, v_uv1).r), 0.0, 1.0);
    gl_FragColor = texture2D(u_tex0, v_uv0) * a;
}
)";

// The ripple is worked out per pixel in the fragment text, so the plain layer vertices are
// sufficient.
constexpr const char* tap_effect_vert = layer_vert;

// u_params[0]: centre (xy) and reciprocal radius per axis (zw); u_params[1]: progress 0...1 (x)
// and displacement amplitude (zw).
constexpr const char* tap_effect_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform vec4 u_params[2];
varying mediump vec2 v_uv0;
void main() {
    vec4 p0 = u_params[0];
    vec4 p1 = u_params[1];
    float d = length((v_uv0 - p0.xy) * p0.zw);
    float r = clamp(d, 0.0, 1.0);
    float alpha = (1.0 - r * r * r) * (1.0 - p1.x * p1.x);
    float w = sin(2.0 * 3.14159265 * (d - p1.x));
    gl_FragColor = (texture2D(u_tex0, v_uv0 - w * p1.zw) + 0.2 * w) * alpha;
}
)";

constexpr const char* wiper_default_vert = layer_vert;

// A linear cross-fade: u_alpha.x at 0 shows unit 0, at 1 it shows unit 1, and 0.25 mixes three
// parts to one. Both textures are read at the same coordinates, so they have to cover the same
// area.
constexpr const char* wiper_default_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform lowp sampler2D u_tex1;
uniform vec4 u_alpha;
varying mediump vec2 v_uv0;
void main() {
    gl_FragColor = texture2D(u_tex0, v_uv0) * (1.0 - u_alpha.x) +
                   texture2D(u_tex1, v_uv0) * u_alpha.x;
}
)";

// xy addresses both pictures and zw the mask.
constexpr const char* wiper_mask_vert = dissolve_vert;

// The mask sits in unit 2, and a is the share of unit 0, the reverse of u_alpha in
// wiper_default_frag. With u_minmax of (-1, 1) a mask value of 0.75 gives a = 0.5, an even mix;
// values of 0.5 and below clamp to 0 and show unit 1 alone.
constexpr const char* wiper_mask_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform lowp sampler2D u_tex1;
uniform lowp sampler2D u_tex2;
uniform vec4 u_minmax;
varying mediump vec2 v_uv0;
varying mediump vec2 v_uv1;
void main() {
    float a = clamp(mix(u_minmax.x, u_minmax.y, texture2D(u_tex2, v_uv1).r), 0.0, 1.0);
    gl_FragColor = texture2D(u_tex0, v_uv0) * a + texture2D(u_tex1, v_uv0) * (1.0 - a);
}
)";

// The tap offsets are added in the fragment text, so a single coordinate pair is handed on.
constexpr const char* blur_vert = layer_vert;

// Four taps: the inner pair at +-u_dist.xy weighs u_weight.x, the outer at +-u_dist.zw u_weight.y.
constexpr const char* blur_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform vec4 u_dist;
uniform vec4 u_color;
uniform vec4 u_weight;
varying mediump vec2 v_uv0;
void main() {
    vec4 sum = (texture2D(u_tex0, v_uv0 + u_dist.xy) + texture2D(u_tex0, v_uv0 - u_dist.xy)) *
               u_weight.x;
    sum += (texture2D(u_tex0, v_uv0 + u_dist.zw) + texture2D(u_tex0, v_uv0 - u_dist.zw)) *
           u_weight.y;
    gl_FragColor = u_color * sum;
}
)";

// a_blend is taken in byte order: the lowest byte of the word weighs red.
constexpr const char* blend_vert = R"(#version 100
attribute vec2 a_pos;
attribute vec4 a_color;
attribute vec4 a_blend;
attribute vec4 a_uv;
uniform mat4 u_wvp;
varying lowp vec4 v_color;
varying lowp vec4 v_blend;
varying mediump vec2 v_uv0;
varying mediump vec2 v_uv1;
void main() {
    gl_Position = vec4(a_pos, 0.0, 1.0) * u_wvp;
    v_color = a_color.bgra;
    v_blend = a_blend;
    v_uv0 = a_uv.xy;
    v_uv1 = a_uv.zw;
}
)";

// Each channel has its own weight. A blend word of 0xFF0000FF takes red and alpha from u_tex1 and
// green and blue from u_tex0, because its lowest byte weighs red and its highest weighs alpha.
constexpr const char* blend_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform lowp sampler2D u_tex1;
varying lowp vec4 v_color;
varying lowp vec4 v_blend;
varying mediump vec2 v_uv0;
varying mediump vec2 v_uv1;
void main() {
    gl_FragColor = mix(texture2D(u_tex0, v_uv0), texture2D(u_tex1, v_uv1), v_blend) * v_color;
}
)";

// a_uv = (u of Y, u of U, u of V, v): the three planes share the row coordinate.
constexpr const char* yuv_vert = R"(#version 100
attribute vec2 a_pos;
attribute vec4 a_uv;
uniform mat4 u_wvp;
varying mediump vec2 v_uv0;
varying mediump vec2 v_uv1;
varying mediump vec2 v_uv2;
void main() {
    gl_Position = vec4(a_pos, 0.0, 1.0) * u_wvp;
    v_uv0 = a_uv.xw;
    v_uv1 = a_uv.yw;
    v_uv2 = a_uv.zw;
}
)";

// Video-range BT.601.
constexpr const char* yuv_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform lowp sampler2D u_tex1;
uniform lowp sampler2D u_tex2;
varying mediump vec2 v_uv0;
varying mediump vec2 v_uv1;
varying mediump vec2 v_uv2;
void main() {
    float y = texture2D(u_tex0, v_uv0).r - 0.0625;
    float u = texture2D(u_tex1, v_uv1).r - 0.5;
    float v = texture2D(u_tex2, v_uv2).r - 0.5;
    gl_FragColor = vec4(1.1644 * y + 1.7927 * v,
                        1.1644 * y - 0.2133 * u - 0.5329 * v,
                        1.1644 * y + 2.1124 * u,
                        1.0);
}
)";

// xy addresses the luma plane and zw the chroma plane, so the two may differ in size and padding.
constexpr const char* nv12_vert = dissolve_vert;

// The interleaved chroma plane is a luminance-alpha texture: U in .r, V in .a.
constexpr const char* nv12_frag = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform lowp sampler2D u_tex1;
varying mediump vec2 v_uv0;
varying mediump vec2 v_uv1;
void main() {
    float y = texture2D(u_tex0, v_uv0).r - 0.0625;
    vec2 uv = texture2D(u_tex1, v_uv1).ra - 0.5;
    gl_FragColor = vec4(1.1644 * y + 1.7927 * uv.y,
                        1.1644 * y - 0.2133 * uv.x - 0.5329 * uv.y,
                        1.1644 * y + 2.1124 * uv.x,
                        1.0);
}
)";

// u_uvmatrix is the transform the movie decoder gives with each frame.
constexpr const char* android_movie_vert = R"(#version 100
attribute vec4 a_pos;
uniform mat4 u_wvp;
uniform mat4 u_uvmatrix;
varying mediump vec2 v_uv0;
void main() {
    gl_Position = vec4(a_pos.xy, 0.0, 1.0) * u_wvp;
    v_uv0 = (vec4(a_pos.zw, 0.0, 1.0) * u_uvmatrix).xy;
}
)";

// The external sampler reads from the GL_TEXTURE_EXTERNAL_OES target, so a binding made with
// Shaders::SetTexture2D does not feed it. Because of "require", a driver without the extension
// rejects this text, and Shaders::Initialize then reports failure. The directive must stay ahead
// of the first declaration.
constexpr const char* android_movie_frag = R"(#version 100
#extension GL_OES_EGL_image_external : require
precision mediump float;
uniform lowp samplerExternalOES u_tex0;
varying mediump vec2 v_uv0;
void main() {
    gl_FragColor = texture2D(u_tex0, v_uv0);
}
)";

}  // namespace rinto
