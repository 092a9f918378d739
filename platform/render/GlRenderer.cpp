/*
 * Turns a scene into OpenGL calls. RenderFrame builds a render list, clears the destination, draws
 * opaque items, sky, transparent items and particles, runs the overlays, and resolves multisampled
 * colour into the texture that Present copies to the window. Device copies of meshes and textures
 * are found by resource id, refreshed when the version differs, and dropped by Sweep once their
 * source has expired. Programs are linked on first use and take the camera, fog and light values
 * once a frame. The drawing helpers share the list, destination and target held in Impl, so
 * RenderFrame must set these before they run.
 */
#include "platform/render/GlRenderer.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/GlRendererImpl.h"
#include "platform/render/GlShaderSources.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderList.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

// The frame: meshes, the sky and the overlays, and the device copies of meshes and textures.
// Particles are drawn in GlParticles.cpp, render textures (the dig mask) in GlMaskPasses.cpp.

using namespace gl_renderer;

namespace {
constexpr int kOpaquePieces = 3;
// Counted in floats, not bytes: 65536 floats are 256 KiB, or about 5461 vertices of 12 floats.
constexpr size_t kKeptScratchFloats = 64 * 1024;

// Throws with the driver's log when the source is rejected; the handle deletes the shader on that
// path as well.
GlShader Compile(GLenum kind, const std::string& source, const std::string& what) {
    GlShader shader(glCreateShader(kind));
    const char* text = source.c_str();
    glShaderSource(shader.get(), 1, &text, nullptr);
    glCompileShader(shader.get());
    GLint ok = 0;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetShaderInfoLog(shader.get(), sizeof log, nullptr, log);
        throw std::runtime_error("the " + what + " shader does not compile: " + log);
    }
    return shader;
}

// Both stages get the same dialect header in front of their source, as the version line must come
// before any code. A failure in either stage or in the link throws, and the handles delete what
// was made so far.
GlProgram Link(const GlShaderSource& source, const std::string& what, GlslDialect dialect) {
    std::string header = GlslHeader(dialect);
    GlShader vertex = Compile(GL_VERTEX_SHADER, header + source.vertex, what + " vertex");
    GlShader fragment = Compile(GL_FRAGMENT_SHADER, header + source.fragment, what + " fragment");
    GlProgram program(glCreateProgram());
    glAttachShader(program.get(), vertex.get());
    glAttachShader(program.get(), fragment.get());
    glLinkProgram(program.get());
    GLint ok = 0;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetProgramInfoLog(program.get(), sizeof log, nullptr, log);
        throw std::runtime_error("the " + what + " shader does not link: " + log);
    }
    // A deleted shader lives on while it is attached to a program, so both are detached before
    // their handles go.
    glDetachShader(program.get(), vertex.get());
    glDetachShader(program.get(), fragment.get());
    return program;
}

// Packs the mesh's separate arrays into the order that SetMeshLayout describes: position, normal,
// texture coordinate, colour. The vertex count comes from the positions; a shorter or empty array
// is filled up with an upward normal, coordinate 0 or white.
void Interleave(const Mesh& mesh, std::vector<float>& out) {
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uvs();
    const auto& c = mesh.colors();
    out.resize(v.size() * kFloatsPerVertex);
    for (size_t i = 0; i < v.size(); ++i) {
        float* f = &out[i * kFloatsPerVertex];
        glm::vec3 normal = i < n.size() ? n[i] : glm::vec3(0.0f, 1.0f, 0.0f);
        glm::vec2 t = i < uv.size() ? uv[i] : glm::vec2(0.0f);
        glm::vec4 colour = i < c.size() ? c[i] : glm::vec4(1.0f);
        const float values[kFloatsPerVertex] = {v[i].x, v[i].y, v[i].z,   normal.x, normal.y, normal.z,
                                                t.x,    t.y,    colour.x, colour.y, colour.z, colour.w};
        std::copy(std::begin(values), std::end(values), f);
    }
}

// The triangles an item draws.
long Triangles(const RenderList::Item& item) {
    // DrawItems uses this count to split its work. A mesh of 100 triangles with 5 instances gives
    // 500; a plain item with an indexCount of 36 gives 12, and an indexCount of 0 means the whole
    // mesh.
    if (!item.instances.empty()) return static_cast<long>(item.mesh->triangleCount() * item.instances.size());
    return static_cast<long>(item.indexCount > 0 ? item.indexCount / 3 : item.mesh->triangleCount());
}

// The inverse transpose keeps normals perpendicular to their surface under uneven scale: a model
// scaled by 2 along x scales normals by 0.5 there. The model must be invertible.
glm::mat3 NormalMatrix(const glm::mat4& model) {
    return glm::mat3(glm::transpose(glm::inverse(model)));
}
}  // namespace

// Records locations 0 to 3 in the bound vertex array, reading from the buffer bound to
// GL_ARRAY_BUFFER, so callers bind both first. The offsets must match the order in which
// Interleave and DrawParticles write their floats. Locations 4 to 11 are left to DrawInstances.
void gl_renderer::SetMeshLayout() {
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8 * sizeof(float)));
}

// Fills a buffer and keeps its store size, in bytes, in the caller's capacity. For the index
// target the bind also changes the bound vertex array, so callers bind the right one beforehand.
void gl_renderer::Upload(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes,
                         bool dynamic) {
    glBindBuffer(target, buffer);
    // Data that fits is written into the existing store. Static data and an empty upload go on to
    // make a new one.
    if (dynamic && bytes <= capacity && bytes > 0) {
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
        return;
    }
    // A dynamic mesh grows in steps, so a dig edge that gains a few vertices each frame does
    // not reallocate every time.
    size_t size = dynamic ? std::max(bytes + bytes / 2, static_cast<size_t>(256)) : bytes;
    // The store may be larger than the data, so it is made empty and then filled in part. A
    // dynamic upload of 1000 bytes gets 1500, and one of 100 bytes gets the minimum of 256.
    glBufferData(target, static_cast<GLsizeiptr>(size), nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    capacity = size;
}

void gl_renderer::ApplySampling(const Texture& texture, GLenum target) {
    GLint filter = texture.filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    GLint wrap = texture.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // These uploads make level 0 only. OpenGL's default minifying filter expects mipmaps, and
    // without this setting the texture would count as incomplete.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
}

// Finds a program or links it now; a failed link throws before anything is added. DrawItems keeps
// pointers to the returned entries while it asks for others, so the container must not move them
// when it grows.
Program& GlRenderer::Impl::Linked(std::string_view name) {
    auto found = programs.find(name);
    if (found == programs.end()) {
        found = programs
                    .emplace(std::string(name),
                             Program(Link(GlShaderSourceFor(name), std::string(name),
                                          desktop ? GlslDialect::Desktop330 : GlslDialect::Es300)))
                    .first;
        // Tells ReleaseCompiler that the compiler has been used since the last release.
        compilerHeld = true;
    }
    return found->second;
}

void GlRenderer::Impl::ReleaseCompiler() {
    // The compiler's library of built-in functions takes several megabytes; it is made again
    // (a few milliseconds) when a level needs a program not linked yet.
    if (!compilerHeld || !canReleaseCompiler) return;
    glReleaseShaderCompiler();
    compilerHeld = false;
}

Program& GlRenderer::Impl::Use(std::string_view name) {
    // Variants few scenes need are linked when first drawn with.
    Program& p = Linked(name);
    glUseProgram(p.program.get());
    return p;
}

Program& GlRenderer::Impl::UseForFrame(std::string_view name) {
    Program& p = Use(name);
    // Uniform values stay with their program, so a program used for opaque items, transparent
    // items and particles takes the shared ones only the first time in a frame. RunOverlays resets
    // the mark.
    if (p.frame == frame) return p;
    p.frame = frame;
    p.Set(kViewProj, list.projection * list.view);
    p.Set(kCameraPos, list.cameraPosition);
    p.Set(kFog, list.fog);
    p.Set(kFogColor, list.fogColor);
    p.Set(kHeightFog, list.heightFog);
    p.Set(kHeightFogColor, list.heightFogColor);
    p.Set(kLightDir, list.lightDirection);
    p.Set(kLightColor, list.lightColor);
    p.Set(kAmbient, list.ambient);
    p.Set(kToTarget, 0);
    p.Set(kTime, list.time);
    // The sampler units must agree with SetMaterial, which binds the picture to unit 0 and the
    // mask to unit 1.
    p.Set(kMainTex, 0);
    p.Set(kMaskTex, 1);
    return p;
}

// Returns the device copy of a mesh, made on first sight and uploaded again when the mesh's
// version differs. It leaves its own vertex array bound after an upload but not after a plain hit,
// so the draw functions bind it themselves.
GpuMesh& GlRenderer::Impl::MeshFor(const Mesh& mesh) {
    GpuMesh& gpu = meshes[mesh.resourceId()];
    if (!gpu.vao) {
        // Sweep asks this token whether the mesh still exists, without keeping it alive.
        gpu.life = mesh.lifetime();
        gpu.vao = MakeVertexArray();
        gpu.vertices = MakeBuffer();
        gpu.indices = MakeBuffer();
        glBindVertexArray(gpu.vao.get());
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices.get());
        SetMeshLayout();
        // Bound while the vertex array is, which stores the binding; draws then need only the
        // vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.get());
    }
    if (gpu.version != mesh.version()) {
        gpu.version = mesh.version();
        Interleave(mesh, scratch);
        // Without this, the index upload below would replace the index buffer of whichever vertex
        // array was bound last.
        glBindVertexArray(gpu.vao.get());
        Upload(GL_ARRAY_BUFFER, gpu.vertices.get(), gpu.vertexBytes, scratch.data(),
               scratch.size() * sizeof(float), mesh.dynamic());
        const auto& tris = mesh.triangles();
        Upload(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.get(), gpu.indexBytes, tris.data(),
               tris.size() * sizeof(std::uint32_t), mesh.dynamic());
        gpu.indexCount = static_cast<GLsizei>(tris.size());
        // A merged batch is large and uploaded once: its interleaved copy is not kept for the
        // small dynamic meshes that follow.
        if (scratch.capacity() > kKeptScratchFloats) std::vector<float>().swap(scratch);
    }
    return gpu;
}

// Draws part of a mesh, or all of it when indexCount is 0. Positions are counted in indices of
// four bytes, so a firstIndex of 300 becomes byte offset 1200.
void GlRenderer::Impl::DrawGpuMesh(const GpuMesh& gpu, size_t firstIndex, size_t indexCount) {
    GLsizei count = indexCount > 0 ? static_cast<GLsizei>(indexCount) : gpu.indexCount;
    glBindVertexArray(gpu.vao.get());
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(firstIndex * sizeof(std::uint32_t)));
    ++owner.stats_.drawCalls;
    owner.stats_.triangles += count / 3;
}

// Gives the device name of a texture, uploading it first if its version differs. Null and unknown
// kinds end up as the white texture, and render textures go through FlatTexture. An upload binds
// on the active unit, so BindTexture selects the unit before calling this.
GLuint GlRenderer::Impl::TextureName(const Texture* texture) {
    if (!texture) texture = Texture2D::White().get();
    if (const auto* rt = dynamic_cast<const RenderTexture*>(texture)) return FlatTexture(*rt);
    const auto* t2d = dynamic_cast<const Texture2D*>(texture);
    if (!t2d) return TextureName(nullptr);
    GpuTexture& gpu = textures[t2d->resourceId()];
    if (!gpu.texture) {
        gpu.life = t2d->lifetime();
        gpu.texture = MakeTexture();
    }
    if (gpu.version != t2d->version()) {
        gpu.version = t2d->version();
        glBindTexture(GL_TEXTURE_2D, gpu.texture.get());
        // Rows are packed without padding. With the default alignment of 4, an R8 texture 5 texels
        // wide would be read as 8 bytes a row and come out skewed.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // With no texels to read in memory, only the blocks written or cleared are sent.
        if (!t2d->hasTexelsInMemory()) {
            UploadBlocks(gpu, *t2d);
            ApplySampling(*t2d);
            return gpu.texture.get();
        }
        bool r8 = t2d->format() == TextureFormat::R8;
        glm::ivec2 size(t2d->width(), t2d->height());
        // New texels into the storage there is: making it again would hold both for a while.
        if (gpu.size == size && gpu.r8 == r8) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.x, size.y, r8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                            t2d->texels().data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, size.x, size.y, 0, r8 ? GL_RED : GL_RGBA,
                         GL_UNSIGNED_BYTE, t2d->texels().data());
            gpu.size = size;
            gpu.r8 = r8;
        }
        ApplySampling(*t2d);
    }
    return gpu.texture.get();
}

// A texture kept on the device only: its storage is made once, then each block written since
// the last upload goes in as it is, and a cleared block from a small run of zeros.
void GlRenderer::Impl::UploadBlocks(GpuTexture& gpu, const Texture2D& t2d) {
    bool r8 = t2d.format() == TextureFormat::R8;
    GLenum format = r8 ? GL_RED : GL_RGBA;
    glm::ivec2 size(t2d.width(), t2d.height());
    // A new size or format needs new storage. Its contents are undefined until blocks are written,
    // since no data is passed.
    if (gpu.size != size || gpu.r8 != r8) {
        glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, size.x, size.y, 0, format, GL_UNSIGNED_BYTE,
                     nullptr);
        gpu.size = size;
        gpu.r8 = r8;
    }
    // 65536 zero bytes, made once and shared by later calls.
    static const std::vector<std::uint8_t> zeros(std::size_t{1} << 16, 0);
    for (const Texture2D::Block& block : t2d.TakeBlocks()) {
        if (!block.texels.empty()) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, block.x, block.y, block.w, block.h, format, GL_UNSIGNED_BYTE,
                            block.texels.data());
            continue;
        }
        // Cleared blocks are filled in strips that the zeros can cover. A 256 x 256 RGBA block has
        // rows of 1024 bytes, so 64 rows go in each call and four calls fill it; the last strip is
        // cut to the rows left.
        int rows = std::max(1, static_cast<int>(zeros.size()) / (block.w * t2d.bytesPerTexel()));
        for (int y = block.y; y < block.y + block.h; y += rows)
            glTexSubImage2D(GL_TEXTURE_2D, 0, block.x, y, block.w, std::min(rows, block.y + block.h - y),
                            format, GL_UNSIGNED_BYTE, zeros.data());
    }
}

void GlRenderer::Impl::BindTexture(int unit, const Texture* texture) {
    // Uploading binds the texture too: on this unit, so no other unit loses its texture.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    GLuint name = TextureName(texture);
    // Needed even after an upload-free lookup, as TextureName binds only when it sends texels.
    glBindTexture(GL_TEXTURE_2D, name);
}

// Runs at the start of a frame. Erasing an entry deletes its OpenGL objects through their handles,
// so the context must be current.
void GlRenderer::Impl::Sweep() {
    std::erase_if(meshes, [](const auto& entry) { return entry.second.life.expired(); });
    std::erase_if(textures, [](const auto& entry) { return entry.second.life.expired(); });
    // Must come before the check below: it returns the layers of expired targets, and those are
    // what the check counts. An array with 3 layers used goes once 3 are freed, when no target
    // points into it any more.
    SweepTargets();
    // Storage whose masks have all gone (a level left) is given back.
    std::erase_if(maskLayers, [](const auto& entry) {
        return entry.second.freed.size() == static_cast<size_t>(entry.second.used);
    });
}

void GlRenderer::Impl::SweepTargets() {
    std::erase_if(targets, [](const auto& entry) {
        if (!entry.second.life.expired()) return false;
        // A target that has a layer in a shared array gives the layer back for reuse; others have
        // no array, and their own objects go with the entry.
        if (entry.second.layers) entry.second.layers->freed.push_back(entry.second.layer);
        return true;
    });
}

// Takes note of the new size and frees the old storage. Nothing is allocated here:
// MakeTargetStorage does that when a frame needs it.
void GlRenderer::Impl::ResizeTarget(glm::ivec2 size) {
    if (target.size == size) return;
    ReleaseTargetStorage();
    target.size = size;
}

// Assigning an empty target deletes the old objects through their handles. Size and sample count
// are settings rather than storage and are carried over, since BindFrame and the overlays read the
// size even with no storage.
void GlRenderer::Impl::ReleaseTargetStorage() {
    glm::ivec2 size = target.size;
    int targetSamples = target.samples;
    target = FrameTarget{};
    target.size = size;
    target.samples = targetSamples;
}

// Builds the offscreen target on demand and does nothing if it exists. With more than one sample,
// drawing goes to multisampled renderbuffers and the resolve texture receives the result;
// otherwise the frame is drawn straight into the resolve texture.
void GlRenderer::Impl::MakeTargetStorage() {
    if (target.drawTarget()) return;
    glm::ivec2 size = target.size;
    target.resolveFramebuffer = MakeFramebuffer();
    target.resolveColor = MakeTexture();
    glBindTexture(GL_TEXTURE_2D, target.resolveColor.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, target.resolveFramebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.resolveColor.get(), 0);
    target.drawDepth = MakeRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, target.drawDepth.get());
    if (target.samples > 1) {
        // Depth and colour must have the same sample count, or the framebuffer is not complete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, target.samples, GL_DEPTH24_STENCIL8, size.x,
                                         size.y);
        target.drawFramebuffer = MakeFramebuffer();
        target.drawColor = MakeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, target.drawColor.get());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, target.samples, GL_RGBA8, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, target.drawFramebuffer.get());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  target.drawColor.get());
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    }
    // Attaches depth to the framebuffer bound last: the multisampled one if it was made, else the
    // resolve one. Moving this above the branch would give the depth to the wrong framebuffer.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              target.drawDepth.get());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Released before throwing, so that a later call does not take the half-built target for a
        // finished one.
        ReleaseTargetStorage();
        throw std::runtime_error("the frame target of " + std::to_string(size.x) + " x " +
                                 std::to_string(size.y) + " pixels is not supported by this device");
    }
}

void GlRenderer::Impl::BindFrame() {
    // Framebuffer 0 is the window, where the origin moves the view inside the drawable; offscreen
    // the origin is 0, 0.
    glBindFramebuffer(GL_FRAMEBUFFER, destination.framebuffer);
    glViewport(destination.origin.x, destination.origin.y, target.size.x, target.size.y);
}

// Sets what differs between materials; the caller has already made p current through UseForFrame.
// The colour is passed apart because an item or batch brings its own.
void GlRenderer::Impl::SetMaterial(Program& p, const Material& material, const glm::vec4& colour) {
    p.Set(kColor, colour);
    glm::vec4 specular =
        material.HasColor("_SpecColor") ? material.GetColor("_SpecColor") : glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    p.Set(kSpecColor, specular);
    p.Set(kGlossiness, material.GetFloat("_Glossiness", 0.3f));
    p.Set(kEmission, glm::vec3(material.GetColor("_EmissionColor")));
    p.Set(kUseFog, 1);
    BindTexture(0, material.GetTexture("_MainTex").get());
    // Other shaders do not get a mask, so unit 1 keeps what it had.
    if (material.shader() != "LitMasked") return;
    if (const GpuTarget* layered = LayeredMask(material)) {
        // A mask kept as a layer is bound as an array texture, and its layer number goes in as a
        // float because GLSL takes it as the third texture coordinate.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D_ARRAY, layered->layers->texture.get());
        p.Set(kMaskLayer, static_cast<float>(layered->layer));
        return;
    }
    auto mask = material.GetTexture("_MaskTex");
    // With no mask set, null makes BindTexture use the white texture.
    BindTexture(1, mask ? mask.get() : nullptr);
}

// Writes the instances of all items into one buffer, so one upload serves the whole list.
// Afterwards firsts[i] is the number of the first instance of item i: items with 3, 0 and 2
// instances give 0, 3 and 3.
void GlRenderer::Impl::UploadInstances(const std::vector<RenderList::Item>& items,
                                       std::vector<size_t>& firsts) {
    firsts.assign(items.size(), 0);
    instanceData.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        firsts[i] = instanceData.size() / kInstanceFloats;
        for (const RenderList::Instance& instance : items[i].instances) {
            const float* m = glm::value_ptr(instance.model);
            // Each instance is 29 floats: 16 for the model matrix, 9 for the normal matrix and 4
            // for the colour. kInstanceFloats and the offsets in DrawInstances must match this
            // order.
            instanceData.insert(instanceData.end(), m, m + 16);
            glm::mat3 normal = NormalMatrix(instance.model);
            const float* n = glm::value_ptr(normal);
            instanceData.insert(instanceData.end(), n, n + 9);
            const float* c = glm::value_ptr(instance.color);
            instanceData.insert(instanceData.end(), c, c + 4);
        }
    }
    if (instanceData.empty()) return;
    if (!instanceBuffer) instanceBuffer = MakeBuffer();
    // A new store each frame: the last frame's draws may still read the old one.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(float)),
                 instanceData.data(), GL_STREAM_DRAW);
}

void GlRenderer::Impl::DrawInstances(const GpuMesh& gpu, size_t first, size_t count) {
    // The mesh's own vertex array, with the instance attributes pointing at this item's run
    // for the one draw.
    glBindVertexArray(gpu.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.get());
    const GLsizei stride = kInstanceFloats * sizeof(float);
    // The start is put into the attribute pointers because this draw call takes no first instance.
    // With 29 floats each, instance 3 begins at byte 348.
    const size_t base = first * kInstanceFloats * sizeof(float);
    const auto attribute = [&](GLuint location, GLint size, size_t floatOffset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + floatOffset * sizeof(float)));
        // A divisor of 1 moves the attribute on once per instance rather than once per vertex.
        glVertexAttribDivisor(location, 1);
    };
    // A matrix attribute takes one location per column: the model uses 4 to 7, the normal matrix 8
    // to 10 from float 16, and the colour 11 from float 25.
    for (GLuint column = 0; column < 4; ++column) attribute(4 + column, 4, 4 * column);
    for (GLuint column = 0; column < 3; ++column) attribute(8 + column, 3, 16 + 3 * column);
    attribute(11, 4, 25);
    glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
    // DrawGpuMesh uses the same vertex array for plain draws, which must not fetch instance data.
    for (GLuint location = 4; location <= 11; ++location) glDisableVertexAttribArray(location);
    ++owner.stats_.drawCalls;
    owner.stats_.triangles += static_cast<long>(gpu.indexCount / 3) * static_cast<long>(count);
}

// Draws the items in their given order and skips uniform changes that would repeat the last
// values. With pieces above 1, it flushes whenever about that share of the triangles has been
// given.
void GlRenderer::Impl::DrawItems(const std::vector<RenderList::Item>& items, int pieces) {
    std::vector<size_t> firsts;
    UploadInstances(items, firsts);
    long piece = 0;
    if (pieces > 1) {
        long triangles = 0;
        for (const RenderList::Item& item : items) triangles += Triangles(item);
        piece = triangles / pieces;
    }
    long handed = owner.stats_.triangles;
    // The list comes sorted by shader and material: set a material's values once for its run.
    const Material* lastMaterial = nullptr;
    glm::vec4 lastColor(-1.0f);
    Program* p = nullptr;
    std::map<const Program*, glm::mat4> models;  // the transform each program holds
    for (size_t i = 0; i < items.size(); ++i) {
        // Checked before each item: with 9000 triangles in 3 pieces, a flush comes once 3000 or
        // more were drawn since the last. The final piece is left for the caller to flush.
        if (piece > 0 && owner.stats_.triangles - handed >= piece) {
            glFlush();
            handed = owner.stats_.triangles;
        }
        const RenderList::Item& item = items[i];
        const std::string& shader = item.material->shader();
        bool instanced = !item.instances.empty();
        // Sky, brush and particle shaders have no meaning on a scene mesh: draw those unlit.
        bool lit = shader == "Lit" || shader == "LitMasked" || shader == "Water";
        // The name picks the program variant, and the order of the suffixes is part of it: a
        // masked item with a layered mask and a picture asks for "LitMasked layered textured".
        std::string name = instanced ? "LitInstanced" : lit ? shader : "Unlit";
        if (shader == "LitMasked" && LayeredMask(*item.material)) name += " layered";
        if (lit && item.material->GetTexture("_MainTex")) name += " textured";
        Program& program = UseForFrame(name);
        // Each program has its own uniforms, so after a switch the material is set again even if
        // it is the same one.
        if (&program != p) {
            p = &program;
            lastMaterial = nullptr;
        }
        // Instances carry their colours in the buffer, so for them a different item colour is no
        // reason to set the material again.
        if (item.material != lastMaterial || (!instanced && item.color != lastColor)) {
            SetMaterial(program, *item.material, item.color);
            lastMaterial = item.material;
            lastColor = item.color;
        }
        owner.stats_.meshes += item.renderers;
        if (instanced) {
            DrawInstances(MeshFor(*item.mesh), firsts[i], item.instances.size());
            continue;
        }
        // Merged batches all stand in world space: a software rasteriser takes every change of
        // a uniform as new state, so an unchanged transform is not given again.
        auto [placed, first] = models.try_emplace(&program, item.model);
        // The map starts empty on each call, so a program's first item sets its transform whatever
        // an earlier pass left there.
        if (first || placed->second != item.model) {
            placed->second = item.model;
            program.Set(kModel, item.model);
            program.Set(kNormalMatrix, NormalMatrix(item.model));
        }
        DrawGpuMesh(MeshFor(*item.mesh), item.firstIndex, item.indexCount);
    }
}

// Uses Use instead of UseForFrame and sets the camera values itself, so the program's frame mark
// is not touched. One triangle covers the whole view.
void GlRenderer::Impl::DrawSky() {
    Program& p = Use("Sky");
    p.Set(kInvViewProj, glm::inverse(list.projection * list.view));
    p.Set(kCameraPos, list.cameraPosition);
    p.Set(kSkyLow, list.skyLow);
    p.Set(kSkyHigh, list.skyHigh);
    p.Set(kSkyExponent, list.skyExponent);
    glBindVertexArray(skyVao.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++owner.stats_.drawCalls;
}

// Collects overlay triangles and draws them in batches. Vertices wait in pending_ until the
// texture, canvas size or clip changes, which keeps the drawing order while joining neighbours
// that share a texture. Only the texture's pointer is kept, so the texture must live until the
// next Flush, and the owner must call Flush after the last pass.
class GlRenderer::Impl::Overlay : public OverlayContext {
public:
    explicit Overlay(Impl& impl) : impl_(impl) {}
    glm::ivec2 screenSize() const override { return impl_.target.size; }
    void SetCanvasSize(glm::vec2 size) override {
        // Waiting vertices are in units of the old canvas and must be drawn before it changes.
        Flush();
        // The lower limit keeps ApplyClip from dividing by zero.
        canvas_ = glm::max(size, glm::vec2(1e-3f));
        // The clip is stored in canvas units, so its pixels change with the canvas.
        if (clip_) ApplyClip();
    }
    glm::vec2 canvasSize() const override { return canvas_; }
    void DrawTriangles(std::span<const OverlayVertex> vertices, const Texture* texture) override {
        if (vertices.empty()) return;
        if (texture != texture_) {
            Flush();
            texture_ = texture;
        }
        for (const OverlayVertex& v : vertices)
            pending_.insert(pending_.end(), {v.position.x, v.position.y, v.uv.x, v.uv.y, v.color.x, v.color.y,
                                             v.color.z, v.color.w});
    }
    void SetClipRect(std::optional<glm::vec4> rect) override {
        // What was given so far belongs under the old clip.
        Flush();
        clip_ = rect;
        if (clip_)
            ApplyClip();
        else
            glDisable(GL_SCISSOR_TEST);
    }
    void Flush() {
        if (pending_.empty()) return;
        Program& p = impl_.Use("Overlay");
        p.Set(kCanvasSize, canvas_);
        p.Set(kTex, 0);
        const auto* t2d = dynamic_cast<const Texture2D*>(texture_);
        // Tells the shader that the texture has a single channel. A null texture gives 0 here and
        // is bound as white.
        p.Set(kAlphaTexture, t2d && t2d->format() == TextureFormat::R8 ? 1 : 0);
        impl_.BindTexture(0, texture_);
        glBindVertexArray(impl_.overlayVao.get());
        Upload(GL_ARRAY_BUFFER, impl_.overlayBuffer.get(), impl_.overlayCapacity, pending_.data(),
               pending_.size() * sizeof(float), true);
        // A vertex is eight floats, so 48 floats are 6 vertices, or two triangles.
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(pending_.size() / kOverlayFloats));
        ++impl_.owner.stats_.drawCalls;
        pending_.clear();
    }

private:
    // Turns the clip from canvas units, with y counted down from the top, into a scissor box
    // counted up from the bottom. On a 1920 x 1080 target with a 960 x 540 canvas, the clip
    // (10.25, 20, 100, 50) gives x 20, width 201, top 40 and height 100, so the box starts at y
    // 940 plus the origin. Rounding outwards keeps partly covered pixels.
    void ApplyClip() {
        glm::vec2 scale = glm::vec2(impl_.target.size) / canvas_;
        glm::vec4 r = *clip_;
        int x = static_cast<int>(std::floor(r.x * scale.x));
        int w = static_cast<int>(std::ceil((r.x + r.z) * scale.x)) - x;
        int top = static_cast<int>(std::floor(r.y * scale.y));
        int h = static_cast<int>(std::ceil((r.y + r.w) * scale.y)) - top;
        glEnable(GL_SCISSOR_TEST);
        glm::ivec2 origin = impl_.destination.origin;
        // OpenGL rejects negative sizes; 0 clips everything away.
        glScissor(origin.x + x, origin.y + impl_.target.size.y - top - h, std::max(w, 0), std::max(h, 0));
    }

    Impl& impl_;
    glm::vec2 canvas_{1.0f};
    std::optional<glm::vec4> clip_;
    const Texture* texture_ = nullptr;
    std::vector<float> pending_;
};

// Draws the overlays over the finished scene, with no depth or culling. Depth writes stay off
// afterwards, so RenderFrame turns them on again before its next clear.
void GlRenderer::Impl::RunOverlays(Scene& scene) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Overlay overlay(*this);
    overlay.SetCanvasSize(glm::vec2(target.size));
    owner.RunOverlayPasses(overlay, scene);
    // Draws the last batch while its clip is still in force.
    overlay.Flush();
    glDisable(GL_SCISSOR_TEST);
    // An overlay pass may have drawn with its own program and buffers.
    BindFrame();
    // The mark -1 makes UseForFrame give all shared values again at its next use.
    for (auto& [name, program] : programs) program.frame = -1;
}

// Needs a current context. Checks the version, chooses the sample count, links the common programs
// and makes the fixed buffers; a version too low or a program that fails to build throws.
GlRenderer::GlRenderer(int samples) : impl_(std::make_unique<Impl>(*this)) {
    int version = epoxy_gl_version();
    impl_->desktop = epoxy_is_desktop_gl();
    // The version is ten times the major number plus the minor, so 33 is 3.3.
    if (version < (impl_->desktop ? 33 : 30))
        throw std::runtime_error(std::string(impl_->desktop ? "OpenGL 3.3" : "OpenGL ES 3.0") +
                                 " is needed, the context offers " + std::to_string(version / 10) + "." +
                                 std::to_string(version % 10));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* versionText = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    impl_->device = renderer ? renderer : "unknown device";
    impl_->version = versionText ? versionText : "";
    glGetIntegerv(GL_MAX_SAMPLES, &impl_->maxSamples);
    // softwareRasterizer searches the device string, so that must be filled in first.
    impl_->software = softwareRasterizer();
    impl_->samples = samples == kAutomatic ? (impl_->software ? 0 : 4) : samples;
    // A request for 8 samples on a device that allows 4 gives 4; 0 or 1 turns multisampling off.
    impl_->target.samples = impl_->samples > 1 ? std::min(impl_->samples, impl_->maxSamples) : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint windowDepth = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &windowDepth);
    // The depth size may be asked only if the window has a depth buffer; otherwise the query is an
    // error.
    if (windowDepth != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                              &impl_->windowDepthBits);
    // OpenGL ES has the release call, but desktop OpenGL gained it with 4.1 or through this
    // extension.
    impl_->canReleaseCompiler =
        !impl_->desktop || version >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility");
    // What every frame of a race draws with, so a device that cannot build them is found here.
    // The others (dug ground, water, textured materials, the dig brush) are linked when first
    // drawn with: a level without them does not hold them.
    for (const char* name : {"Lit", "LitInstanced", "Unlit", "Sky", "Overlay"}) impl_->Linked(name);
    impl_->ReleaseCompiler();

    // One triangle larger than the view: its long edge runs from (3, -1) to (-1, 3) through the
    // corner (1, 1), so it covers the whole square from -1 to 1.
    const float sky[9] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    impl_->skyVao = MakeVertexArray();
    impl_->skyBuffer = MakeBuffer();
    glBindVertexArray(impl_->skyVao.get());
    glBindBuffer(GL_ARRAY_BUFFER, impl_->skyBuffer.get());
    glBufferData(GL_ARRAY_BUFFER, sizeof sky, sky, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);

    impl_->overlayVao = MakeVertexArray();
    impl_->overlayBuffer = MakeBuffer();
    glBindVertexArray(impl_->overlayVao.get());
    glBindBuffer(GL_ARRAY_BUFFER, impl_->overlayBuffer.get());
    // Eight floats a vertex, in the order in which Overlay appends them: position, texture
    // coordinate, colour.
    const GLsizei stride = kOverlayFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));

    impl_->CreateParticleBuffers();
    // Leaves no vertex array bound, so a later index buffer bind cannot alter the particles' one.
    glBindVertexArray(0);

    impl_->ResizeTarget(outputSize());
}

// Defined here, where Impl is a complete type, as unique_ptr needs to destroy it. The context must
// still be current, because the handles inside delete their objects.
GlRenderer::~GlRenderer() = default;

std::string GlRenderer::name() const {
    return std::string(impl_->desktop ? "OpenGL 3.3" : "OpenGL ES 3.0") + " (" + impl_->device + ")";
}

const std::string& GlRenderer::deviceName() const {
    return impl_->device;
}

// Looks for the known names anywhere in the device string, since drivers add further details
// around them.
bool GlRenderer::softwareRasterizer() const {
    for (const char* name : {"llvmpipe", "softpipe", "SWR", "Software Rasterizer", "lavapipe"})
        if (impl_->device.find(name) != std::string::npos) return true;
    return false;
}

// The count in use after the limit of the device, which can be lower than the one asked for.
int GlRenderer::samples() const {
    return impl_->target.samples;
}

void GlRenderer::SetOutputSize(glm::ivec2 size) {
    Renderer::SetOutputSize(size);
    // Reads the size back from the base class, so that the target follows what was stored there.
    impl_->ResizeTarget(outputSize());
}

// Draws one frame, offscreen unless RenderIntoWindow has just asked for the window. Each pass
// relies on the state left by the one before, so their order matters. Without a camera, the frame
// is a black clear with the overlays on top.
void GlRenderer::RenderFrame(Scene& scene) {
    Impl& d = *impl_;
    stats_ = {};
    // A new number makes each program take this frame's shared values at its first use.
    ++d.frame;
    d.Sweep();
    d.list = RenderList::Build(scene, aspect(), d.reported, &d.batches, static_cast<float>(d.target.size.y));
    d.list.GatherInstances();
    // Dug faces first: the first draw that samples a dig mask waits for the rasteriser to finish
    // what the frame has given it so far, and at the start that is only the clear.
    std::stable_partition(d.list.opaque.begin(), d.list.opaque.end(), [](const RenderList::Item& item) {
        return item.material->shader() == "LitMasked";
    });
    stats_.culled = d.list.culled;

    // The request holds for one frame: taking it back here sends the next plain RenderFrame
    // offscreen again.
    if (!std::exchange(d.windowFrameAsked, false)) {
        d.MakeTargetStorage();
        d.destination = {false, d.target.drawTarget(), {0, 0}};
    }
    d.BindFrame();
    // In a window, only the game view: the bars around it stay black.
    glEnable(GL_SCISSOR_TEST);
    glScissor(d.destination.origin.x, d.destination.origin.y, d.target.size.x, d.target.size.y);
    // glClear obeys the depth mask, and the last frame's overlays left it off.
    glDepthMask(GL_TRUE);
    glm::vec3 clear = !d.list.hasCamera   ? glm::vec3(0.0f)
                      : d.list.clearToSky ? d.list.skyLow
                                          : glm::vec3(d.list.clearColor);
    glClearColor(clear.x, clear.y, clear.z, 1.0f);
    // Plain OpenGL ES has only the float version of this call, and desktop OpenGL lacks that one
    // before 4.1.
    if (d.desktop)
        glClearDepth(1.0);
    else
        glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    if (d.list.hasCamera) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Clockwise triangles face the viewer here, the reverse of OpenGL's default.
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        // On a software rasteriser the opaque meshes go in three pieces, each handed over once
        // given, so that drawing the near ones overlaps giving the far ones.
        d.DrawItems(d.list.opaque, d.software ? kOpaquePieces : 1);
        // Hands over the last piece, which DrawItems does not flush.
        if (d.software) glFlush();

        if (d.list.clearToSky) {
            // Behind everything: only where no mesh has written depth.
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            d.DrawSky();
            glEnable(GL_CULL_FACE);
        }

        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are still hidden by opaque ones, but they write no depth, so they
        // do not cut out others drawn after them.
        glDepthMask(GL_FALSE);
        d.DrawItems(d.list.transparent);
        // The particles keep the blending and the closed depth mask set for the transparent items;
        // only culling is switched off for them.
        glDisable(GL_CULL_FACE);
        d.DrawParticles(scene);
        glDepthMask(GL_TRUE);
    }

    d.RunOverlays(scene);

    // Copies the multisampled colour into the resolve texture. Both rectangles have the same size,
    // as a multisampled source requires, and the scissor, which would cut the copy, is already
    // off.
    if (!d.destination.window && d.target.samples > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.target.drawFramebuffer.get());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.target.resolveFramebuffer.get());
        glBlitFramebuffer(0, 0, d.target.size.x, d.target.size.y, 0, 0, d.target.size.x, d.target.size.y,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    d.ReleaseCompiler();
}

// Returns the last frame from where it was drawn: the window's view area or the resolve texture.
Bitmap GlRenderer::ReadFrame() {
    Impl& d = *impl_;
    Bitmap frame(d.target.size.x, d.target.size.y);
    // A resize may have freed the storage. This makes a framebuffer to read from, but its pixels
    // are undefined until a frame is drawn.
    if (!d.destination.window) d.MakeTargetStorage();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.destination.window ? 0 : d.target.resolveFramebuffer.get());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(d.destination.origin.x, d.destination.origin.y, frame.width, frame.height, GL_RGBA,
                 GL_UNSIGNED_BYTE, frame.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // OpenGL gives the bottom row first; the bitmap is turned to start at the top.
    frame.FlipRows();
    // The frame is opaque whatever the overlay's blending left in the alpha channel.
    for (size_t i = 3; i < frame.pixels.size(); i += 4) frame.pixels[i] = 255;
    return frame;
}

void GlRenderer::Present(glm::ivec2 drawableSize, glm::ivec4 viewport) {
    Impl& d = *impl_;
    // The frame was drawn straight into the window, and clearing here would wipe it out.
    if (d.destination.window) return;
    d.MakeTargetStorage();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor would limit both the clear and the copy.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableSize.x, drawableSize.y);
    // Blackens the whole drawable, so bars show wherever the view does not reach: a 1920 x 1200
    // drawable with a view of 1920 x 1080 at y 60 keeps 60 rows black above and below.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.target.resolveFramebuffer.get());
    // Equal sizes copy pixel for pixel; any other view size is stretched with smoothing.
    bool sameSize = viewport.z == d.target.size.x && viewport.w == d.target.size.y;
    glBlitFramebuffer(0, 0, d.target.size.x, d.target.size.y, viewport.x, viewport.y, viewport.x + viewport.z,
                      viewport.y + viewport.w, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

int GlRenderer::maskLayersHeld() const {
    int held = 0;
    // Adds up the layers allocated, whether or not a mask occupies them.
    for (const auto& [key, layers] : impl_->maskLayers) held += layers.capacity;
    return held;
}

// Programs linked earlier are only looked up, and the compiler is released once, after the last
// one.
void GlRenderer::LinkAllPrograms() {
    for (std::string_view name : GlProgramNames()) impl_->Linked(name);
    impl_->ReleaseCompiler();
}

// A window frame uses the window's own depth buffer and skips the resolve step. It therefore needs
// at least the 24 depth bits of the offscreen target, and no multisampling.
bool GlRenderer::intoWindowPossible() const {
    return impl_->windowDepthBits >= 24 && impl_->target.samples <= 1;
}

// Draws straight into the window when that is possible, else offscreen followed by Present. The
// viewport holds x, y, width and height, and its size becomes the output size.
void GlRenderer::RenderIntoWindow(Scene& scene, glm::ivec2 drawableSize, glm::ivec4 viewport) {
    Impl& d = *impl_;
    glm::ivec2 size(viewport.z, viewport.w);
    if (size != outputSize()) SetOutputSize(size);
    if (!intoWindowPossible()) {
        RenderFrame(scene);
        Present(drawableSize, viewport);
        return;
    }
    // Nothing reads this frame back: the offscreen target's memory is given back until one
    // does (a screenshot).
    d.ReleaseTargetStorage();
    // RenderFrame keeps this destination only because the flag below is set; without it, the frame
    // would go offscreen.
    d.destination = {true, 0, {viewport.x, viewport.y}};
    d.windowFrameAsked = true;
    // RenderFrame clears only the view itself, so any bars around it are blackened here first.
    if (viewport != glm::ivec4(0, 0, drawableSize.x, drawableSize.y)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, drawableSize.x, drawableSize.y);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    RenderFrame(scene);
}

void GlRenderer::Finish() {
    // Blocks until the device has carried out all commands given, while the glFlush in DrawItems
    // just hands them over.
    glFinish();
}
