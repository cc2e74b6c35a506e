/*
 * Builds the GL programs from a constant table and sets the state a draw needs: program, matrix,
 * textures, blending and vertex layout. Initialize compiles every row of the table and stores
 * program names and uniform locations under the same index. The later calls ask GL which program
 * is in use and map its name back to that index, so a shader has to be selected before its vertex
 * array or uniforms are set. The current matrix is kept here in two forms, one for the screen and
 * one for texture targets, and is shared by the programs. Everything is unlocked file-level state
 * and needs the GL context to be current.
 */
#include "graphics/Shaders.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/Matrix.h"
#include "graphics/ShaderSources.h"
#include "graphics/TextureFormat.h"
#include "host/Log.h"

namespace rinto {
namespace {

// One argument set for glVertexAttribPointer. The attribute's location is not stored: it is the
// entry's index in ProgramInfo::attributes.
struct Attribute {
    const char* name;
    GLint count;
    GLenum type;
    GLboolean normalized;
    // Counted from the start of the vertex, not from the previous attribute.
    int offsetBytes;
};

// One row of the program table: where the sources come from, how a vertex is laid out and which
// uniforms callers may ask for.
struct ProgramInfo {
    const char* vertName;
    const char* vertSource;
    const char* fragName;
    const char* fragSource;
    Attribute attributes[4];
    int attributeCount;
    // Slot 0 is u_wvp; an empty name leaves its slot at -1.
    const char* uniforms[Shaders::UNIFORM_COUNT];
    // Counts the used slots including slot 0, even when that one is empty; it sets the length of
    // ProgramState::locations.
    int uniformCount;
    int strideBytes;
};

// Fills two fields at once: SOURCE(clear_vert) becomes "clear_vert", clear_vert. The string is the
// key for overrides and appears in the build log.
#define SOURCE(name) #name, name

constexpr Attribute kPos2 = {"a_pos", 2, GL_FLOAT, GL_FALSE, 0};
constexpr Attribute kPos3 = {"a_pos", 3, GL_FLOAT, GL_FALSE, 0};
constexpr Attribute kPos4 = {"a_pos", 4, GL_FLOAT, GL_FALSE, 0};
// Follows kPos2: two floats fill bytes 0 to 7 and four more fill 8 to 23, hence the stride of 24
// in those rows.
constexpr Attribute kUV4At8 = {"a_uv", 4, GL_FLOAT, GL_FALSE, 8};

// Rows are indexed by SHADER, so their order must follow that enum; a missing row would still
// compile and leave null names. Strides are the sum of the attributes, for example 12 + 4 + 8 = 24
// for sprite_tex1. The layer rows share one slot order so that callers can treat them alike;
// layer_normal_frag has no u_param, so that slot ends up as -1, which glUniform calls ignore.
const ProgramInfo kPrograms[Shaders::SHADER_COUNT] = {
    {SOURCE(clear_vert), SOURCE(clear_frag), {kPos3}, 1, {"", "u_color"}, 2, 12},
    {SOURCE(fill_vert),
     SOURCE(fill_frag),
     {kPos3, {"a_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, 12}},
     2,
     {"u_wvp"},
     1,
     16},
    {SOURCE(fill_solid_vert), SOURCE(fill_solid_frag), {kPos3}, 1, {"u_wvp", "u_color"}, 2, 12},
    {SOURCE(sprite_tex1_vert),
     SOURCE(sprite_tex1_frag),
     {kPos3, {"a_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, 12}, {"a_uv", 2, GL_FLOAT, GL_FALSE, 16}},
     3,
     {"u_wvp"},
     1,
     24},
    {SOURCE(sprite_tex2_vert),
     SOURCE(sprite_tex2_frag),
     {kPos3, {"a_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, 12}, {"a_uv", 4, GL_FLOAT, GL_FALSE, 16}},
     3,
     {"u_wvp"},
     1,
     32},
    {SOURCE(sprite_2d_vert),
     SOURCE(sprite_tex1_frag),
     {kPos4, {"a_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, 16}},
     2,
     {"u_wvp"},
     1,
     20},
    {SOURCE(sprite_nt_vert), SOURCE(layer_normal_frag), {kPos4}, 1, {"", "u_color"}, 2, 16},
    {SOURCE(font_vert),
     SOURCE(font_frag),
     {kPos4, {"a_r", 1, GL_FLOAT, GL_FALSE, 16}},
     2,
     {"u_wvp", "u_color1", "u_color2"},
     3,
     20},
    {SOURCE(font_border_vert),
     SOURCE(font_border_frag),
     {kPos4, {"a_r", 1, GL_FLOAT, GL_FALSE, 16}},
     2,
     {"u_wvp", "u_dists", "u_color"},
     3,
     20},
    {SOURCE(layer_vert), SOURCE(layer_normal_frag), {kPos4}, 1, {"u_wvp", "u_color", "u_param"}, 3, 16},
    {SOURCE(layer_vert), SOURCE(layer_mono_frag), {kPos4}, 1, {"u_wvp", "u_color", "u_param"}, 3, 16},
    {SOURCE(layer_vert), SOURCE(layer_fill_frag), {kPos4}, 1, {"u_wvp", "u_color", "u_param"}, 3, 16},
    {SOURCE(layer_vert), SOURCE(layer_negative_frag), {kPos4}, 1, {"u_wvp", "u_color", "u_param"}, 3, 16},
    {SOURCE(layer_vert), SOURCE(layer_gamma_frag), {kPos4}, 1, {"u_wvp", "u_color", "u_param"}, 3, 16},
    {SOURCE(dissolve_vert), SOURCE(dissolve_frag), {kPos2, kUV4At8}, 2, {"u_wvp", "u_minmax"}, 2, 24},
    {SOURCE(tap_effect_vert), SOURCE(tap_effect_frag), {kPos4}, 1, {"u_wvp", "u_params"}, 2, 16},
    {SOURCE(wiper_default_vert), SOURCE(wiper_default_frag), {kPos4}, 1, {"u_wvp", "u_alpha"}, 2, 16},
    {SOURCE(wiper_mask_vert), SOURCE(wiper_mask_frag), {kPos2, kUV4At8}, 2, {"u_wvp", "u_minmax"}, 2, 24},
    {SOURCE(blur_vert), SOURCE(blur_frag), {kPos4}, 1, {"u_wvp", "u_dist", "u_color", "u_weight"}, 4, 16},
    {SOURCE(blend_vert),
     SOURCE(blend_frag),
     {kPos2,
      {"a_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, 8},
      {"a_blend", 4, GL_UNSIGNED_BYTE, GL_TRUE, 12},
      {"a_uv", 4, GL_FLOAT, GL_FALSE, 16}},
     4,
     {"u_wvp"},
     1,
     32},
    {SOURCE(yuv_vert), SOURCE(yuv_frag), {kPos2, kUV4At8}, 2, {"u_wvp"}, 1, 24},
    {SOURCE(nv12_vert), SOURCE(nv12_frag), {kPos2, kUV4At8}, 2, {"u_wvp"}, 1, 24},
    {SOURCE(android_movie_vert), SOURCE(android_movie_frag), {kPos4}, 1, {"u_wvp", "u_uvmatrix"}, 2, 16},
};

#undef SOURCE

// What Initialize produces for one table row. A name of 0 means the program is not built.
struct ProgramState {
    GLuint name = 0;
    // Indexed by UNIFORM slot, with -1 for a uniform the program lacks. Empty before Initialize
    // and after Finalize.
    std::vector<GLint> locations;
};

ProgramState g_programs[Shaders::SHADER_COUNT];
// Remembers the last lookup of CurrentIndex. Name and index must change together, and both are
// reset when programs are built or deleted because GL may hand out an old name again.
GLuint g_cachedName = 0;
int g_cachedIndex = -1;
// Kept transposed, ready for upload.
Matrix g_screenWVP;
// The same matrix with y flipped, used while drawing into a texture.
Matrix g_textureWVP;
std::function<void(const std::string&)> g_failureScreen;
std::map<std::string, std::string> g_sourceOverrides;

// An override applies to every row that uses the name, so one for layer_vert reaches five
// programs. The returned pointer may belong to the map and is good only until that override
// changes.
const char* SourceFor(const char* name, const char* builtIn) {
    auto found = g_sourceOverrides.find(name);
    return found == g_sourceOverrides.end() ? builtIn : found->second.c_str();
}

std::string ShaderInfoLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(shader, length, &written, text.data());
    // The queried length includes the terminating zero but the written count does not: a log of 10
    // characters reports 11 and writes 10. Trimming keeps a stray zero out of the joined log.
    text.resize(static_cast<size_t>(written));
    return text;
}

std::string ProgramInfoLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetProgramInfoLog(program, length, &written, text.data());
    text.resize(static_cast<size_t>(written));
    return text;
}

// Returns a shader the caller must delete, or 0 after cleaning up. Compiler messages go to both
// log and the host log, while plain GL errors reach the host log alone.
GLuint CompileShader(GLenum type, const char* source, std::string& log) {
    GLuint shader = glCreateShader(type);
    if (shader == 0) {
        host::Log("glCreateShader() failed.(0x%04x)", glGetError());
        return 0;
    }
    glShaderSource(shader, 1, &source, nullptr);
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        host::Log("glShaderSource() failed.(0x%04x)", error);
        glDeleteShader(shader);
        return 0;
    }
    glCompileShader(shader);
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        host::Log("glCompileShader() failed.(0x%04x)", error);
        glDeleteShader(shader);
        return 0;
    }
    // Bad source text raises no GL error, so the status has to be queried separately.
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        const std::string info = ShaderInfoLog(shader);
        log += info;
        host::Log("%s", info.c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Is also called when a shader failed to compile. Attaching shader 0 raises a GL error, so that
// case ends in the loop below with the program deleted and 0 returned.
GLuint LinkProgram(const ProgramInfo& info, GLuint vertexShader, GLuint fragmentShader, std::string& log) {
    GLuint program = glCreateProgram();
    if (program == 0) {
        host::Log("glCreateProgram() failed.(0x%04x)", glGetError());
        return 0;
    }
    for (GLuint shader : {vertexShader, fragmentShader}) {
        glAttachShader(program, shader);
        if (GLenum error = glGetError(); error != GL_NO_ERROR) {
            host::Log("glAttachShader() failed.(0x%04x)", error);
            glDeleteProgram(program);
            return 0;
        }
    }
    // Locations take effect at link time, so they must be bound before it. Making them equal to
    // the table index lets SetVertexArray work without querying them.
    for (int j = 0; j < info.attributeCount; ++j) {
        glBindAttribLocation(program, static_cast<GLuint>(j), info.attributes[j].name);
    }
    glLinkProgram(program);
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        host::Log("glLinkProgram() failed.(0x%04x)", error);
        glDeleteProgram(program);
        return 0;
    }
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        const std::string text = ProgramInfoLog(program);
        log += text;
        host::Log("%s", text.c_str());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Asks GL instead of trusting the last SetShader, so a program selected elsewhere is noticed.
// Returns -1 when no program is in use or when it is not from the table; the latter answer is
// cached too.
int CurrentIndex() {
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (current == 0) return -1;
    const GLuint name = static_cast<GLuint>(current);
    if (name == g_cachedName) return g_cachedIndex;
    g_cachedName = name;
    g_cachedIndex = -1;
    for (int i = 0; i < Shaders::SHADER_COUNT; ++i) {
        if (g_programs[i].name == name) {
            g_cachedIndex = i;
            break;
        }
    }
    return g_cachedIndex;
}

// A non-zero framebuffer alone is not enough: one whose colour attachment is a renderbuffer counts
// as the screen and gets the unflipped matrix.
bool RenderingIntoTexture() {
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    if (framebuffer == 0) return false;
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    return type == GL_TEXTURE;
}

// Writes to the program in use, so location must belong to it. The transpose argument has to be
// GL_FALSE in OpenGL ES 2.0, which is why the matrices are stored transposed.
void UploadWVP(GLint location) {
    const Matrix& m = RenderingIntoTexture() ? g_textureWVP : g_screenWVP;
    glUniformMatrix4fv(location, 1, GL_FALSE, m.Data());
}

// -1 covers both a program that was not built and one without a matrix, such as the clear program.
GLint WVPLocation(int index) {
    const std::vector<GLint>& locations = g_programs[index].locations;
    return locations.empty() ? -1 : locations[Shaders::UNIFORM_WVP];
}

}  // namespace

// Carries on after a failure so that one log covers every program. Returns false if anything
// failed, yet the programs that did link stay usable.
bool Shaders::Initialize() {
    // Every colour texture made from here on takes the order this context offers.
    TextureFormat::Choose();
    GLint previousProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    // Errors left by earlier calls would be taken for failures of the steps below.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }

    std::string log;
    int failures = 0;
    for (int i = 0; i < SHADER_COUNT; ++i) {
        const ProgramInfo& info = kPrograms[i];
        ProgramState& state = g_programs[i];

        log += std::string("compiling vertex shader...(") + info.vertName + ")\n";
        GLuint vertexShader = CompileShader(GL_VERTEX_SHADER, SourceFor(info.vertName, info.vertSource), log);
        log += std::string("compiling fragment shader...(") + info.fragName + ")\n";
        GLuint fragmentShader =
            CompileShader(GL_FRAGMENT_SHADER, SourceFor(info.fragName, info.fragSource), log);
        log += "linking...\n";
        state.name = LinkProgram(info, vertexShader, fragmentShader, log);
        // Sized even when linking failed, so lookups find -1 rather than an empty list.
        state.locations.assign(static_cast<size_t>(info.uniformCount), -1);

        // A broken vertex shader counts here and again below as a failed link; only zero or
        // non-zero matters in the end.
        failures += (vertexShader == 0) + (fragmentShader == 0);
        if (state.name != 0) {
            // glUniform1i acts on the program in use. The sampler units are set once here and stay
            // with the program, so drawing code just binds textures to the matching units.
            glUseProgram(state.name);
            static const char* const kSamplers[] = {"u_tex0", "u_tex1", "u_tex2", "u_tex3"};
            for (int unit = 0; unit < 4; ++unit) {
                GLint location = glGetUniformLocation(state.name, kSamplers[unit]);
                if (location >= 0) glUniform1i(location, unit);
            }
            for (int slot = 0; slot < info.uniformCount; ++slot) {
                if (info.uniforms[slot][0] != '\0') {
                    state.locations[slot] = glGetUniformLocation(state.name, info.uniforms[slot]);
                }
            }
        } else {
            ++failures;
        }
        // A linked program keeps its attached shaders alive until it is deleted itself, so the
        // handles can go now. Deleting 0 is ignored.
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
    }

    glUseProgram(static_cast<GLuint>(previousProgram));
    g_cachedName = 0;
    g_cachedIndex = -1;
    g_screenWVP = Matrix::Identity();
    g_textureWVP = Matrix::Identity();

    if (failures == 0) return true;
    const std::string text = "shader initialize failed.\n" + log;
    if (g_failureScreen) {
        g_failureScreen(text);
    } else {
        host::Log("%s", text.c_str());
    }
    return false;
}

// Releases the program in use first, since GL would otherwise postpone its deletion. The failure
// screen and the source overrides survive for a later Initialize.
void Shaders::Finalize() {
    glUseProgram(0);
    for (ProgramState& state : g_programs) {
        if (state.name != 0) glDeleteProgram(state.name);
        state.name = 0;
        state.locations.clear();
    }
    g_cachedName = 0;
    g_cachedIndex = -1;
}

// Takes effect at the next failing Initialize; an empty function sends the text back to the host
// log.
void Shaders::SetFailureScreen(std::function<void(const std::string& log)> screen) {
    g_failureScreen = std::move(screen);
}

// Stores a copy of the text, or removes the override when source is null. Programs already built
// are unaffected until Initialize runs again.
void Shaders::SetSourceOverride(const char* sourceName, const char* source) {
    if (sourceName == nullptr) return;
    if (source == nullptr) {
        g_sourceOverrides.erase(sourceName);
    } else {
        g_sourceOverrides[sourceName] = source;
    }
}

// Does nothing when the program is already in use, so no matrix is uploaded then, whatever
// uploadWVP says. With uploadWVP false a newly selected program keeps the matrix it last received.
void Shaders::SetShader(SHADER shader, bool uploadWVP) {
    if (shader < 0 || shader >= SHADER_COUNT) {
        host::Log("Shaders : unknown shader %d", static_cast<int>(shader));
        return;
    }
    const ProgramState& state = g_programs[shader];
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<GLuint>(current) == state.name) return;
    glUseProgram(state.name);
    if (uploadWVP && state.name != 0) {
        GLint location = WVPLocation(shader);
        if (location >= 0) UploadWVP(location);
    }
    g_cachedName = state.name;
    g_cachedIndex = state.name != 0 ? static_cast<int>(shader) : -1;
}

// Stores both forms even when no known program is in use; SetShader uploads the fitting one later.
// Only the current program is updated here, so others hold older matrices until they are selected.
void Shaders::SetWVP(const Matrix& wvp) {
    g_screenWVP = wvp.Transpose();
    // The flip comes after the projection: it negates clip-space y.
    g_textureWVP = wvp.Mul(Matrix::Scaling(1.0f, -1.0f, 1.0f)).Transpose();
    int index = CurrentIndex();
    if (index < 0) return;
    GLint location = WVPLocation(index);
    if (location >= 0) UploadWVP(location);
}

// Dropping the current program first has two effects: SetWVP does not upload to the outgoing
// program, and SetShader cannot return early. The matrix is therefore chosen afresh for the
// framebuffer bound now, even if the same shader was in use.
void Shaders::SetShaderAndWVP(SHADER shader, const Matrix& wvp) {
    glUseProgram(0);
    SetWVP(wvp);
    SetShader(shader, true);
}

// Leaves the given unit active, so later texture calls act on it.
void Shaders::SetTexture2D(unsigned unit, unsigned texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void Shaders::SetBlend(BLENDFUNC blend) {
    // RGB equation, alpha equation, source RGB, destination RGB, source alpha, destination alpha.
    // The alpha rule adds coverage, so targets that start transparent build up their alpha.
    static const GLushort kModes[6][6] = {
        {GL_FUNC_ADD, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE},
        {GL_FUNC_ADD, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_DST_ALPHA, GL_ONE},
        {GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_DST_ALPHA, GL_ONE},
        {GL_FUNC_ADD, GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE},
        {GL_FUNC_ADD, GL_FUNC_ADD, GL_ONE, GL_ONE, GL_ONE_MINUS_DST_ALPHA, GL_ONE},
        {GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD, GL_ONE, GL_ONE, GL_ONE_MINUS_DST_ALPHA, GL_ONE},
    };
    switch (blend) {
        case BLEND_NO_COLOR:
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDisable(GL_BLEND);
            return;
        case BLEND_OPAQUE:
            // The colour mask is opened again here and below because BLEND_NO_COLOR may have
            // closed it.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDisable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ZERO);
            glBlendEquation(GL_FUNC_ADD);
            return;
        default:
            break;
    }
    // An unknown mode leaves the previous blend state untouched.
    if (blend < BLEND_ALPHA || blend >= BLEND_COUNT) {
        host::Log("Shaders : unknown blend mode %d", static_cast<int>(blend));
        return;
    }
    // The table has six rows, so the modes from BLEND_ALPHA up to BLEND_COUNT must stay in its
    // order and not exceed it.
    const GLushort* mode = kModes[blend - BLEND_ALPHA];
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendEquationSeparate(mode[0], mode[1]);
    // Alpha accumulates as source * (1 - destination) + destination: 0.4 drawn over 0.5 gives 0.4
    // * 0.5 + 0.5 = 0.7, and it cannot pass 1.
    glBlendFuncSeparate(mode[2], mode[3], mode[4], mode[5]);
}

// Describes the vertices to the program in use. Null means offset 0 in the bound array buffer;
// otherwise GL keeps just the pointer, so the memory must stay valid until the draw is done.
void Shaders::SetVertexArray(const void* vertices) {
    const int index = CurrentIndex();
    if (index < 0) return;
    const ProgramInfo& info = kPrograms[index];
    // With a buffer still bound, GL would read the address as an offset into it.
    if (vertices != nullptr) glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Integer arithmetic: with a bound buffer the "pointer" is an offset from null.
    const uintptr_t base = reinterpret_cast<uintptr_t>(vertices);
    for (int j = 0; j < info.attributeCount; ++j) {
        const Attribute& attribute = info.attributes[j];
        glVertexAttribPointer(static_cast<GLuint>(j), attribute.count, attribute.type, attribute.normalized,
                              info.strideBytes, reinterpret_cast<const void*>(base + attribute.offsetBytes));
    }
    GLint maxAttributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttributes);
    // Enabled arrays outlive a program change. After the blend program with four attributes, the
    // clear program needs one, so slots 1 to 3 are switched off here and GL no longer reads
    // through their old pointers.
    for (GLint slot = 0; slot < maxAttributes; ++slot) {
        GLint enabled = 0;
        glGetVertexAttribiv(static_cast<GLuint>(slot), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        const bool needed = slot < info.attributeCount;
        if (needed && !enabled) glEnableVertexAttribArray(static_cast<GLuint>(slot));
        if (!needed && enabled) glDisableVertexAttribArray(static_cast<GLuint>(slot));
    }
}

// The same slot means different things in different programs: slot 1 is u_color for the layers but
// u_minmax for the dissolve. The answer therefore holds only while the current program stays
// selected.
int Shaders::GetUniformLocation(UNIFORM uniform) {
    const int index = CurrentIndex();
    if (index < 0) return -1;
    const std::vector<GLint>& locations = g_programs[index].locations;
    if (uniform < 0 || static_cast<size_t>(uniform) >= locations.size()) return -1;
    return locations[uniform];
}

// Returns 0 for an unknown shader or one that is not built. The program still belongs to this
// table and is deleted by Finalize.
unsigned Shaders::GetProgram(SHADER shader) {
    if (shader < 0 || shader >= SHADER_COUNT) return 0;
    return g_programs[shader].name;
}

}  // namespace rinto
