#pragma once

// Private to platform/render: the state behind a GlRenderer, shared by GlRenderer.cpp (the frame),
// GlParticles.cpp and GlMaskPasses.cpp.

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/GlObjects.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/RenderList.h"
#include "platform/render/StaticBatches.h"
#include "platform/render/Texture.h"

namespace gl_renderer {

constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, uv 2, colour 4
constexpr int kOverlayFloats = 8;     // position 2, uv 2, colour 4
constexpr int kInstanceFloats = 29;   // model 16, normal matrix 9, colour 4

// Every uniform the programs use, looked up once when a program is linked.
enum Uniform {
    kAlphaTexture,
    kAmbient,
    kCameraPos,
    kCanvasSize,
    kColor,
    kEmission,
    kFog,
    kFogColor,
    kGlossiness,
    kHeightFog,
    kHeightFogColor,
    kInvViewProj,
    kLightColor,
    kLightDir,
    kMainTex,
    kMaskLayer,
    kMaskTex,
    kModel,
    kNormalMatrix,
    kScaleOffset,
    kSkyExponent,
    kSkyHigh,
    kSkyLow,
    kSpecColor,
    kTex,
    kTime,
    kToTarget,
    kUseFog,
    kValue,
    kViewProj,
    kUniformCount
};

inline constexpr const char* kUniformNames[kUniformCount] = {
    "u_alphaTexture", "u_ambient",     "u_cameraPos",   "u_canvasSize", "u_color",          "u_emission",
    "u_fog",          "u_fogColor",    "u_glossiness",  "u_heightFog",  "u_heightFogColor", "u_invViewProj",
    "u_lightColor",   "u_lightDir",    "u_mainTex",     "u_maskLayer",  "u_maskTex",        "u_model",
    "u_normalMatrix", "u_scaleOffset", "u_skyExponent", "u_skyHigh",    "u_skyLow",         "u_specColor",
    "u_tex",          "u_time",        "u_toTarget",    "u_useFog",     "u_value",          "u_viewProj",
};

struct Program {
    GlProgram program;
    std::array<GLint, kUniformCount> locations{};
    long frame = -1;  // the frame whose shared uniforms it holds

    explicit Program(GlProgram linked) : program(std::move(linked)) {
        for (int u = 0; u < kUniformCount; ++u)
            locations[static_cast<size_t>(u)] = glGetUniformLocation(program.get(), kUniformNames[u]);
    }
    GLint Loc(Uniform u) const { return locations[static_cast<size_t>(u)]; }
    void Set(Uniform u, int v) { glUniform1i(Loc(u), v); }
    void Set(Uniform u, float v) { glUniform1f(Loc(u), v); }
    void Set(Uniform u, const glm::vec2& v) { glUniform2fv(Loc(u), 1, glm::value_ptr(v)); }
    void Set(Uniform u, const glm::vec3& v) { glUniform3fv(Loc(u), 1, glm::value_ptr(v)); }
    void Set(Uniform u, const glm::vec4& v) { glUniform4fv(Loc(u), 1, glm::value_ptr(v)); }
    void Set(Uniform u, const glm::mat3& v) { glUniformMatrix3fv(Loc(u), 1, GL_FALSE, glm::value_ptr(v)); }
    void Set(Uniform u, const glm::mat4& v) { glUniformMatrix4fv(Loc(u), 1, GL_FALSE, glm::value_ptr(v)); }
};

struct GpuMesh {
    std::weak_ptr<const void> life;
    std::uint64_t version = 0;
    GlVertexArray vao;
    GlBuffer vertices;
    GlBuffer indices;
    size_t vertexBytes = 0;
    size_t indexBytes = 0;
    GLsizei indexCount = 0;
};

struct GpuTexture {
    std::weak_ptr<const void> life;
    std::uint64_t version = 0;
    GlTexture texture;
    glm::ivec2 size{0};  // of the storage made so far; none yet while zero
    bool r8 = false;
};

// One-channel render textures (dig masks) of one size and sampling, each a layer of one array
// texture: a frame that samples many masks binds one texture, and a software rasteriser stalls
// on every new texture it is given within a frame.
struct MaskLayers {
    GlTexture texture;  // GL_TEXTURE_2D_ARRAY
    glm::ivec2 size{0};
    int capacity = 0;  // layers of storage
    int used = 0;      // layers handed out so far, freed ones included
    std::vector<int> freed;
};

struct GpuTarget {
    std::weak_ptr<const void> life;
    GlTexture texture;  // its own storage, unless it is a layer
    GlFramebuffer framebuffer;
    GlRenderbuffer depth;
    MaskLayers* layers = nullptr;
    int layer = -1;
    // A layer's texels copied into a texture of its own, for what samples it as a plain one.
    GlTexture flat;
    std::uint64_t flatVersion = 0;
};

// The offscreen target a frame is drawn into, and its single-sample copy that is read back.
// Its storage is made for the first frame drawn into it, not before.
struct FrameTarget {
    glm::ivec2 size{0};
    int samples = 0;
    GlFramebuffer drawFramebuffer;  // multisampled, or the resolve target itself
    GlRenderbuffer drawColor;
    GlRenderbuffer drawDepth;
    GlFramebuffer resolveFramebuffer;
    GlTexture resolveColor;

    GLuint drawTarget() const { return samples > 1 ? drawFramebuffer.get() : resolveFramebuffer.get(); }
};

// Where the frame being drawn goes: the offscreen target, or the window's framebuffer (0) with
// the game view at origin (pixels from the bottom-left).
struct FrameDestination {
    bool window = false;
    GLuint framebuffer = 0;
    glm::ivec2 origin{0};
};

void SetMeshLayout();
// Puts data into a buffer, in place when it fits a dynamic one.
void Upload(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes, bool dynamic);
void ApplySampling(const Texture& texture, GLenum target = GL_TEXTURE_2D);

}  // namespace gl_renderer

struct GlRenderer::Impl {
    GlRenderer& owner;
    std::string device;
    std::string version;
    bool desktop = true;  // desktop GL, else GL ES
    bool software = false;
    int maxSamples = 0;
    int samples = 0;
    long frame = 0;
    std::map<std::string, gl_renderer::Program, std::less<>> programs;
    bool compilerHeld = false;  // programs linked since the compiler was last released
    bool canReleaseCompiler = false;
    std::unordered_map<std::uint64_t, gl_renderer::GpuMesh> meshes;
    std::unordered_map<std::uint64_t, gl_renderer::GpuTexture> textures;
    std::unordered_map<std::uint64_t, gl_renderer::GpuTarget> targets;
    // By width, height, filter and repeat.
    std::map<std::array<int, 4>, gl_renderer::MaskLayers> maskLayers;
    int maxLayers = 0;
    gl_renderer::FrameTarget target;
    gl_renderer::FrameDestination destination;
    bool windowFrameAsked = false;  // the next RenderFrame goes into the window
    int windowDepthBits = 0;
    GlVertexArray skyVao;
    GlBuffer skyBuffer;
    GlVertexArray overlayVao;
    GlBuffer overlayBuffer;
    size_t overlayCapacity = 0;
    GlVertexArray particleVao;
    GlBuffer particleVertices;
    GlBuffer particleIndices;
    size_t particleVertexCapacity = 0;
    size_t particleIndexCapacity = 0;
    // Every instanced item's instances of the frame, uploaded once before the first draw.
    GlBuffer instanceBuffer;
    std::vector<float> instanceData;
    std::set<std::uint64_t> reported;
    std::vector<float> scratch;
    StaticBatches batches;
    RenderList list;

    explicit Impl(GlRenderer& renderer) : owner(renderer) {}

    // The program of that name, linked when first asked for.
    gl_renderer::Program& Linked(std::string_view name);
    // Gives back the compiler's memory once the programs asked for are linked.
    void ReleaseCompiler();
    gl_renderer::Program& Use(std::string_view name);
    // Uniforms every mesh program shares within a frame, set once per program per frame.
    gl_renderer::Program& UseForFrame(std::string_view name);
    gl_renderer::GpuMesh& MeshFor(const Mesh& mesh);
    // The whole mesh, or indexCount of its indices from firstIndex on.
    void DrawGpuMesh(const gl_renderer::GpuMesh& gpu, size_t firstIndex = 0, size_t indexCount = 0);
    gl_renderer::GpuTarget& TargetFor(const RenderTexture& rt);
    // A layer for a new one-channel target, or null when it keeps a texture of its own.
    gl_renderer::MaskLayers* LayersFor(const RenderTexture& rt, int& layer);
    void GrowLayers(gl_renderer::MaskLayers& layers, int capacity);
    // The render texture as a plain texture: a layer is copied out when it changed.
    GLuint FlatTexture(const RenderTexture& rt);
    // The material's dig mask when it is a layer (the shader then samples the array), else null.
    const gl_renderer::GpuTarget* LayeredMask(const Material& material);
    GLuint TextureName(const Texture* texture);
    void UploadBlocks(gl_renderer::GpuTexture& gpu, const Texture2D& t2d);
    void BindTexture(int unit, const Texture* texture);
    // Device copies of meshes and textures that have died since the last frame.
    void Sweep();
    // Only the render textures' copies, their layers back to the free ones.
    void SweepTargets();
    // Notes the frame's size; storage of another size is given back.
    void ResizeTarget(glm::ivec2 size);
    void MakeTargetStorage();
    void ReleaseTargetStorage();
    // Binds the frame's destination with the viewport on the game view.
    void BindFrame();
    void SetMaterial(gl_renderer::Program& p, const Material& material, const glm::vec4& colour);
    // Uploads the instances of the items and notes where each item's begin (in instances).
    void UploadInstances(const std::vector<RenderList::Item>& items, std::vector<size_t>& firsts);
    void DrawInstances(const gl_renderer::GpuMesh& gpu, size_t first, size_t count);
    // With pieces above 1, the rasteriser is handed what was given so far each time about that
    // share of the items' triangles has been given (a software rasteriser starts on a frame only
    // when handed it: meanwhile the rest is given).
    void DrawItems(const std::vector<RenderList::Item>& items, int pieces = 1);
    void DrawSky();
    void CreateParticleBuffers();
    void DrawParticles(Scene& scene);
    class Overlay;
    void RunOverlays(Scene& scene);
    // Runs f with the render texture's framebuffer bound, then puts back what was bound.
    template <class F>
    void WithTarget(RenderTexture& rt, F&& f);
};
