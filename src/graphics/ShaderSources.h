// GLSL ES 1.00 sources of the program table, one symbol per source, named as in the table.
#pragma once

namespace rinto {

extern const char clear_vert[];
extern const char clear_frag[];
extern const char fill_vert[];
extern const char fill_frag[];
extern const char fill_solid_vert[];
extern const char fill_solid_frag[];
extern const char sprite_tex1_vert[];
extern const char sprite_tex1_frag[];
extern const char sprite_tex2_vert[];
extern const char sprite_tex2_frag[];
extern const char sprite_2d_vert[];
extern const char sprite_nt_vert[];
extern const char font_vert[];
extern const char font_frag[];
extern const char font_border_vert[];
extern const char font_border_frag[];
extern const char layer_vert[];
extern const char layer_normal_frag[];
extern const char layer_mono_frag[];
extern const char layer_fill_frag[];
extern const char layer_negative_frag[];
extern const char layer_gamma_frag[];
extern const char dissolve_vert[];
extern const char dissolve_frag[];
extern const char tap_effect_vert[];
extern const char tap_effect_frag[];
extern const char wiper_default_vert[];
extern const char wiper_default_frag[];
extern const char wiper_mask_vert[];
extern const char wiper_mask_frag[];
extern const char blur_vert[];
extern const char blur_frag[];
extern const char blend_vert[];
extern const char blend_frag[];
extern const char yuv_vert[];
extern const char yuv_frag[];
extern const char nv12_vert[];
extern const char nv12_frag[];
extern const char android_movie_vert[];
extern const char android_movie_frag[];

}  // namespace rinto
