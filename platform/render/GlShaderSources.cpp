/*
 * Holds the GLSL text of the programs and hands it out by name; nothing here calls OpenGL. Each
 * variant is built once, on first use, by putting #define lines before a shared body, so one lit
 * shader serves textured, masked, layered, water and instanced drawing. GlShaderSourceFor looks a
 * name up in that table and GlProgramNames lists the same table's names. The sources have no
 * #version line, so the text from GlslHeader has to go in front of both stages before they
 * compile.
 */
#include "platform/render/GlShaderSources.h"

#include <vector>

namespace {
// Shared by the lit and unlit programs: world position, normal, uv and vertex colour, or a
// position in a render texture's uv square.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
#ifdef INSTANCED
layout(location = 4) in mat4 a_model;
layout(location = 8) in mat3 a_normalMatrix;
layout(location = 11) in vec4 a_tint;
#else
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
#endif
uniform mat4 u_viewProj;
uniform int u_toTarget;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
#ifdef INSTANCED
    mat4 model = a_model;
    mat3 normalMatrix = a_normalMatrix;
#else
    mat4 model = u_model;
    mat3 normalMatrix = u_normalMatrix;
#endif
    vec4 world = model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = normalMatrix * a_normal;
    v_uv = a_uv;
#ifdef INSTANCED
    // The copy's colour is the same at all its corners: one value for the rasteriser to carry.
    v_color = a_tint * a_color;
#else
    v_color = a_color;
#endif
    gl_Position = u_toTarget != 0 ? vec4(world.xy * 2.0 - 1.0, 0.0, 1.0) : u_viewProj * world;
}
)";

// Height fog is mixed in first and distance fog over it. Height fog is full at or below
// u_heightFog.x, thins out above it at a rate set by y, and is skipped when its strength z is 0.
// u_fog.x picks the distance curve: 1 linear, 2 exponential, 3 exponential squared, 0 none; the
// half-way thresholds make the float comparison sturdy. Linear from 10 to 110 gives 0.5 at
// distance 60; a span of nearly zero becomes a hard step instead of a division by zero.
const char* kFogFunctions = R"(
uniform vec3 u_cameraPos;
uniform vec4 u_fog;
uniform vec3 u_fogColor;
uniform vec4 u_heightFog;
uniform vec3 u_heightFogColor;
vec3 ApplyFog(vec3 colour, vec3 world) {
    float d = length(world - u_cameraPos);
    if (u_heightFog.z > 0.0) {
        float above = max(world.y - u_heightFog.x, 0.0);
        float distant = 1.0 - exp(-d / u_heightFog.w);
        colour = mix(colour, u_heightFogColor, u_heightFog.z * exp(-above / u_heightFog.y) * distant);
    }
    float f = 0.0;
    if (u_fog.x > 2.5) {
        float e = u_fog.w * d;
        f = 1.0 - exp(-e * e);
    } else if (u_fog.x > 1.5) {
        f = 1.0 - exp(-u_fog.w * d);
    } else if (u_fog.x > 0.5) {
        float span = u_fog.z - u_fog.y;
        f = span > 0.000001 ? clamp((d - u_fog.y) / span, 0.0, 1.0) : step(u_fog.y, d);
    }
    return mix(colour, u_fogColor, f);
}
)";

// Relies on ApplyFog and u_cameraPos, so the fog text must come before it. TINT is white when
// instanced because the vertex stage has already multiplied in each copy's colour. Normals are
// flipped on back faces so both sides are lit. Water moves only the normal and the base colour,
// not the geometry. Glossiness runs from exponent 4 to 128, so 0.5 gives 66, and surfaces facing
// away from the light get no highlight.
const char* kLitFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
#ifdef INSTANCED
#define TINT vec4(1.0)
#else
uniform vec4 u_color;
#define TINT u_color
#endif
uniform vec4 u_specColor;
uniform float u_glossiness;
uniform vec3 u_emission;
#ifdef MAIN_TEX
uniform sampler2D u_mainTex;
#endif
#ifdef DIG_MASK
#ifdef MASK_LAYERS
uniform highp sampler2DArray u_maskTex;
uniform float u_maskLayer;
#define MASK_TEXEL texture(u_maskTex, vec3(v_uv, u_maskLayer))
#else
uniform sampler2D u_maskTex;
#define MASK_TEXEL texture(u_maskTex, v_uv)
#endif
#endif
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
#ifdef WATER
uniform float u_time;
#endif
out vec4 fragColor;
void main() {
#ifdef DIG_MASK
    if (MASK_TEXEL.r < 0.5) discard;
#endif
#ifdef MAIN_TEX
    vec4 texel = texture(u_mainTex, v_uv);
#else
    const vec4 texel = vec4(1.0);
#endif
    vec3 base = TINT.rgb * v_color.rgb * texel.rgb;
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
#ifdef WATER
    // Ripples: crossing waves that tilt the surface's normal and drift along the track, with
    // lighter crests, so a flat slab reads as moving water.
    vec2 p = v_world.xz;
    float t = u_time;
    vec2 slope = vec2(0.0);
    slope += vec2(0.6, 0.8) * cos(dot(p, vec2(1.3, 1.7)) - 1.9 * t) * 0.16;
    slope += vec2(-0.8, 0.6) * cos(dot(p, vec2(-2.3, 1.5)) - 2.6 * t) * 0.10;
    slope += vec2(0.2, 1.0) * cos(dot(p, vec2(0.5, 3.1)) - 3.4 * t) * 0.07;
    n = normalize(n + vec3(slope.x, 0.0, slope.y) * n.y);
    float crest = sin(dot(p, vec2(0.9, 2.2)) - 2.1 * t) * sin(dot(p, vec2(-1.7, 1.1)) - 1.4 * t);
    base = mix(base, vec3(0.92, 0.98, 1.0), smoothstep(0.55, 0.95, crest) * 0.35 * n.y);
#endif
    vec3 toLight = -u_lightDir;
    float diffuse = max(dot(n, toLight), 0.0);
    vec3 colour = base * (u_ambient + u_lightColor * diffuse) + u_emission;
    // Most of the world is matt: the same test for every pixel of a draw, so a matt one skips
    // the highlight's work altogether.
    if (u_specColor.a > 0.0) {
        vec3 toEye = normalize(u_cameraPos - v_world);
        vec3 halfway = normalize(toLight + toEye);
        float shininess = mix(4.0, 128.0, clamp(u_glossiness, 0.0, 1.0));
        float specular = diffuse > 0.0 ? pow(max(dot(n, halfway), 0.0), shininess) * u_specColor.a : 0.0;
        colour += u_specColor.rgb * u_lightColor * specular;
    }
    fragColor = vec4(ApplyFog(colour, v_world), TINT.a * v_color.a * texel.a);
}
)";

// Fog is skipped when drawing into a render texture, because v_world then holds a place in the uv
// square and its distance to the camera means nothing. The texture is sampled whatever the
// material, so a plain colour needs a white one bound.
const char* kUnlitFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform vec4 u_color;
uniform sampler2D u_mainTex;
uniform int u_toTarget;
uniform int u_useFog;
out vec4 fragColor;
void main() {
    vec4 c = u_color * v_color * texture(u_mainTex, v_uv);
    if (u_toTarget == 0 && u_useFog != 0) c.rgb = ApplyFog(c.rgb, v_world);
    fragColor = c;
}
)";

// With z and w both 1 the sky lands exactly on the far plane, so a strict less-than depth test
// would reject it against a buffer cleared to 1.
const char* kSkyVertex = R"(
layout(location = 0) in vec3 a_position;
out vec2 v_ndc;
void main() {
    v_ndc = a_position.xy;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

// Unprojects the pixel's far-plane point and takes the direction to it from the camera. Directions
// below the horizon clamp to u_skyLow. The exponent is held at 0.01 or more, since pow(0, 0) is
// undefined; with an exponent of 0.5, a direction height of 0.25 blends half-way.
const char* kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_invViewProj;
uniform vec3 u_cameraPos;
uniform vec3 u_skyLow;
uniform vec3 u_skyHigh;
uniform float u_skyExponent;
out vec4 fragColor;
void main() {
    vec4 far = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - u_cameraPos);
    float t = pow(clamp(dir.y, 0.0, 1.0), max(u_skyExponent, 0.01));
    fragColor = vec4(mix(u_skyLow, u_skyHigh, t), 1.0);
}
)";

// Maps the brush from its plane into the mask's uv square: xy is the corner and zw the size. With
// corner 2 and size 4, x = 3 gives uv 0.25 and clip position -0.5. A size of nearly zero counts as
// 1 to avoid dividing by it, while a negative one is kept and mirrors the axis.
const char* kMaskBrushVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform vec4 u_scaleOffset;
void main() {
    vec2 p = (u_model * vec4(a_position, 1.0)).xy;
    vec2 size = vec2(abs(u_scaleOffset.z) > 1e-12 ? u_scaleOffset.z : 1.0, abs(u_scaleOffset.w) > 1e-12 ? u_scaleOffset.w : 1.0);
    vec2 uv = (p - u_scaleOffset.xy) / size;
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The lit shader discards where the mask's red is under 0.5, so a value below that cuts a hole and
// one at or above it fills.
const char* kMaskBrushFragment = R"(
uniform float u_value;
out vec4 fragColor;
void main() {
    fragColor = vec4(u_value, u_value, u_value, 1.0);
}
)";

// Canvas positions start at the top left with y downwards, hence the flip: on an 800 by 600
// canvas, (400, 150) becomes (0, 0.5).
const char* kOverlayVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_canvasSize;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    vec2 p = a_position / u_canvasSize;
    gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
}
)";

// A one-channel texture is read as coverage: its red becomes alpha over white, leaving the vertex
// colour to tint it.
const char* kOverlayFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
uniform int u_alphaTexture;
out vec4 fragColor;
void main() {
    vec4 t = texture(u_tex, v_uv);
    if (u_alphaTexture != 0) t = vec4(1.0, 1.0, 1.0, t.r);
    fragColor = v_color * t;
}
)";

std::string Join(const char* a, const char* b) {
    return std::string(a) + b;
}
}  // namespace

// ES fragment shaders have no default float precision, so it is declared here. The closing newline
// matters, as a #define may follow and must start its own line.
std::string GlslHeader(GlslDialect dialect) {
    if (dialect == GlslDialect::Es300)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    return "#version 330 core\n";
}

namespace {
struct NamedSource {
    std::string_view name;
    GlShaderSource source;
};

// The strings are static and declared ahead of the table because it is built from their c_str()
// pointers, and static locals are initialised in order.
const std::vector<NamedSource>& Programs() {
    static const std::string lit = Join(kFogFunctions, kLitFragment);
    // A texture costs a software rasteriser a lookup per pixel: only textured materials pay.
    static const std::string textured = "#define MAIN_TEX 1\n";
    static const std::string litTextured = textured + lit;
    // Only dug meshes pay for the mask: a shader that may discard keeps a software rasteriser
    // from testing depth before it shades.
    static const std::string litMasked = "#define DIG_MASK 1\n" + lit;
    static const std::string litMaskedTextured = textured + litMasked;
    // Masks that are layers of one array texture.
    static const std::string litLayered = "#define MASK_LAYERS 1\n" + litMasked;
    static const std::string litLayeredTextured = textured + litLayered;
    static const std::string water = "#define WATER 1\n" + lit;
    static const std::string waterTextured = textured + water;
    // Many copies of one mesh in one draw, each with its own transform and colour.
    static const std::string instanced = "#define INSTANCED 1\n";
    // INSTANCED must be defined in both stages: in one alone, the colour would be applied twice or
    // not at all.
    static const std::string litInstancedVertex = instanced + kMeshVertex;
    static const std::string litInstanced = instanced + lit;
    static const std::string litInstancedTextured = textured + litInstanced;
    static const std::string unlit = Join(kFogFunctions, kUnlitFragment);
    static const std::vector<NamedSource> programs = {
        {"Lit", {kMeshVertex, lit.c_str()}},
        {"Lit textured", {kMeshVertex, litTextured.c_str()}},
        {"LitMasked", {kMeshVertex, litMasked.c_str()}},
        {"LitMasked textured", {kMeshVertex, litMaskedTextured.c_str()}},
        {"LitMasked layered", {kMeshVertex, litLayered.c_str()}},
        {"LitMasked layered textured", {kMeshVertex, litLayeredTextured.c_str()}},
        {"Water", {kMeshVertex, water.c_str()}},
        {"Water textured", {kMeshVertex, waterTextured.c_str()}},
        {"LitInstanced", {litInstancedVertex.c_str(), litInstanced.c_str()}},
        {"LitInstanced textured", {litInstancedVertex.c_str(), litInstancedTextured.c_str()}},
        {"Unlit", {kMeshVertex, unlit.c_str()}},
        {"Sky", {kSkyVertex, kSkyFragment}},
        {"MaskBrush", {kMaskBrushVertex, kMaskBrushFragment}},
        {"Overlay", {kOverlayVertex, kOverlayFragment}},
    };
    return programs;
}
}  // namespace

// Names must match exactly, spaces included; an unknown one yields an empty source rather than an
// error.
GlShaderSource GlShaderSourceFor(std::string_view program) {
    for (const NamedSource& named : Programs())
        if (named.name == program) return named.source;
    return {};
}

// The span looks into a static vector, so it stays valid after the call.
std::span<const std::string_view> GlProgramNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all;
        for (const NamedSource& named : Programs()) all.push_back(named.name);
        return all;
    }();
    return names;
}
