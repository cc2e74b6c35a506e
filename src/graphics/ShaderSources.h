// GLSL ES 1.00 sources of the program table, one symbol per source, named as in the table. Names
// whose programs need the same code point at one text; they stay separate names because the
// build log and the source overrides of the tests name each program's sources.
#pragma once

namespace rinto {

extern const char* const clear_vert;
extern const char* const clear_frag;
extern const char* const fill_vert;
extern const char* const fill_frag;
extern const char* const fill_solid_vert;
extern const char* const fill_solid_frag;
extern const char* const sprite_tex1_vert;
extern const char* const sprite_tex1_frag;
extern const char* const sprite_tex2_vert;
extern const char* const sprite_tex2_frag;
extern const char* const sprite_2d_vert;
extern const char* const sprite_nt_vert;
extern const char* const font_vert;
extern const char* const font_frag;
extern const char* const font_border_vert;
extern const char* const font_border_frag;
extern const char* const layer_vert;
extern const char* const layer_normal_frag;
extern const char* const layer_mono_frag;
extern const char* const layer_fill_frag;
extern const char* const layer_negative_frag;
extern const char* const layer_gamma_frag;
extern const char* const dissolve_vert;
extern const char* const dissolve_frag;
extern const char* const tap_effect_vert;
extern const char* const tap_effect_frag;
extern const char* const wiper_default_vert;
extern const char* const wiper_default_frag;
extern const char* const wiper_mask_vert;
extern const char* const wiper_mask_frag;
extern const char* const blur_vert;
extern const char* const blur_frag;
extern const char* const blend_vert;
extern const char* const blend_frag;
extern const char* const yuv_vert;
extern const char* const yuv_frag;
extern const char* const nv12_vert;
extern const char* const nv12_frag;
extern const char* const android_movie_vert;
extern const char* const android_movie_frag;

}  // namespace rinto
