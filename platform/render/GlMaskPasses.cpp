/*
 * Gives a render texture its device storage when it is first needed, and draws, clears, copies and
 * reads it through a framebuffer. Red-only textures without depth share array textures, one layer
 * each, as long as the device's layer limit allows; the others own a 2D texture. TargetFor is the
 * way in: it makes the storage, carries over what the texture held in memory and then drops the
 * memory copy. Clears and draws end with MarkDrawn, and FlatTexture renews its 2D copy when the
 * texture's version has changed.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/GlRendererImpl.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shaders.h"

// Drawing into render textures outside the frame: the dig mask's brush passes, clears and read
// backs, each on the texture's own framebuffer.

using namespace gl_renderer;

namespace {
// Runs f with the framebuffer bindings and the scissor test as they were kept afterwards.
template <class F>
void KeepingFramebuffers(F&& f) {
    GLint draw = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // The scissor rectangle also cuts blits, so one left on by the frame would copy only part of a
    // layer.
    glDisable(GL_SCISSOR_TEST);
    f();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

// Acts on the framebuffer bound at the time, so the caller binds the target's own first.
void Attach(const GpuTarget& gpu) {
    if (gpu.layers)
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, gpu.layers->texture.get(), 0,
                                  gpu.layer);
    else
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.texture.get(), 0);
}
}  // namespace

// Finds an array texture and a free layer for rt, and sets layer only on success. Null means that
// rt needs a texture of its own, because of its format, its depth buffer or a full array that
// cannot grow.
MaskLayers* GlRenderer::Impl::LayersFor(const RenderTexture& rt, int& layer) {
    if (rt.format() != TextureFormat::R8 || rt.hasDepthBuffer()) return nullptr;
    if (maxLayers == 0) glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxLayers);
    // Filter and repeat belong to the key because sampling is set for a whole array texture, not
    // for one layer.
    std::array<int, 4> key = {rt.width(), rt.height(), static_cast<int>(rt.filter), rt.repeat ? 1 : 0};
    MaskLayers& layers = maskLayers[key];
    // Masks that died since the last frame give their layers back before the storage grows.
    if (layers.freed.empty() && layers.used == layers.capacity) SweepTargets();
    // A layer given back still holds its last owner's texels; TargetFor overwrites or clears them.
    if (!layers.freed.empty()) {
        layer = layers.freed.back();
        layers.freed.pop_back();
        return &layers;
    }
    if (layers.used == layers.capacity) {
        // Grows by doubling, from a few: a level holds a handful of dug slabs in view at once.
        int capacity = std::min(std::max(4, 2 * layers.capacity), maxLayers);
        // Capacity goes 0, 4, 8, 16 and so on up to the device's limit. Once there it cannot rise,
        // and the caller falls back to a plain texture.
        if (capacity <= layers.capacity) return nullptr;
        layers.size = {rt.width(), rt.height()};
        GrowLayers(layers, capacity);
        // Sampling state lives in the texture object, so each new array needs it again. GrowLayers
        // leaves the new one bound, which this call relies on.
        ApplySampling(rt, GL_TEXTURE_2D_ARRAY);
    }
    layer = layers.used++;
    return &layers;
}

// GL cannot enlarge an array texture and keep its contents, so a bigger one is made and the layers
// in use are blitted across. Layer numbers stay the same, so targets need no new index.
void GlRenderer::Impl::GrowLayers(MaskLayers& layers, int capacity) {
    GlTexture grown = MakeTexture();
    glBindTexture(GL_TEXTURE_2D_ARRAY, grown.get());
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R8, layers.size.x, layers.size.y, capacity, 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    if (layers.used > 0) {
        // The layers handed out keep their texels, and their framebuffers the new storage.
        KeepingFramebuffers([&] {
            GlFramebuffer from = MakeFramebuffer(), to = MakeFramebuffer();
            for (int layer = 0; layer < layers.used; ++layer) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, from.get());
                glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, layers.texture.get(), 0,
                                          layer);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.get());
                glFramebufferTextureLayer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, grown.get(), 0, layer);
                glBlitFramebuffer(0, 0, layers.size.x, layers.size.y, 0, 0, layers.size.x, layers.size.y,
                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
            }
            // Must come after the last blit, which still reads the old storage, and before the
            // loop below, as Attach takes the texture from layers.
            layers.texture = std::move(grown);
            for (auto& [id, gpu] : targets) {
                // A target without a framebuffer is still being made and is attached by TargetFor
                // itself.
                if (gpu.layers != &layers || !gpu.framebuffer) continue;
                glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer.get());
                Attach(gpu);
            }
        });
    } else {
        layers.texture = std::move(grown);
    }
    layers.capacity = capacity;
}

// Returns the device side of rt, making it on the first call. The framebuffer marks a finished
// entry, so later calls return at once. Throws when the device cannot draw into such a texture.
GpuTarget& GlRenderer::Impl::TargetFor(const RenderTexture& rt) {
    GpuTarget& gpu = targets[rt.resourceId()];
    if (gpu.framebuffer) return gpu;
    // Set before LayersFor is called, since that may sweep out the targets of dead textures and
    // this entry must count as alive.
    gpu.life = rt.lifetime();
    // Red rows are width bytes long without padding; at GL's default alignment of 4, a row of 5
    // bytes would be read as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool r8 = rt.format() == TextureFormat::R8;
    // The device copy starts from what the texture held so far, if it was ever drawn in memory.
    std::vector<std::uint8_t> reds;
    const void* start = nullptr;
    // A texture only cleared so far is cleared on the device, not copied from memory.
    const std::optional<glm::u8vec4> fill = rt.pendingFill();
    if (rt.hasCpuTexels() && !fill) {
        const std::vector<std::uint8_t>& rgba = rt.cpuTexels().pixels;
        if (r8) {
            reds.resize(rgba.size() / 4);
            // Keeps the first of every four bytes, so texel 2 comes from byte 8.
            for (size_t i = 0; i < reds.size(); ++i) reds[i] = rgba[4 * i];
            start = reds.data();
        } else {
            start = rgba.data();
        }
    }
    gpu.layers = LayersFor(rt, gpu.layer);
    if (gpu.layers) {
        glBindTexture(GL_TEXTURE_2D_ARRAY, gpu.layers->texture.get());
        // With nothing to upload the layer keeps its old texels until the clear further down.
        if (start)
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, gpu.layer, rt.width(), rt.height(), 1, GL_RED,
                            GL_UNSIGNED_BYTE, start);
    } else {
        gpu.texture = MakeTexture();
        glBindTexture(GL_TEXTURE_2D, gpu.texture.get());
        glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, rt.width(), rt.height(), 0,
                     r8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, start);
        ApplySampling(rt);
    }
    gpu.framebuffer = MakeFramebuffer();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer.get());
    Attach(gpu);
    if (rt.hasDepthBuffer()) {
        gpu.depth = MakeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, gpu.depth.get());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, rt.width(), rt.height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.depth.get());
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE && !start) {
        // Storage made without content holds anything (a freed layer, the last mask's texels): a
        // fresh texture is transparent black.
        GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        GLfloat clear[4] = {0, 0, 0, 0};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        glDisable(GL_SCISSOR_TEST);
        // Bytes go back to the 0..1 range that the clear colour takes: 255 becomes 1.
        const glm::vec4 colour = fill ? glm::vec4(*fill) / 255.0f : glm::vec4(0.0f);
        glClearColor(colour.x, colour.y, colour.z, colour.w);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        if (scissor) glEnable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // The layer goes back before the entry is erased, as gpu refers to that entry and is gone
        // afterwards. With both undone, a later call starts afresh and no layer is lost.
        if (gpu.layers) gpu.layers->freed.push_back(gpu.layer);
        targets.erase(rt.resourceId());
        throw std::runtime_error("a " + std::to_string(rt.width()) + " x " + std::to_string(rt.height()) +
                                 " render texture cannot be drawn into on this device");
    }
    // From here on the device copy is the content, so the one in memory is let go and cannot fall
    // out of step with it.
    rt.ReleaseCpuTexels();
    return gpu;
}

// Gives rt as a plain 2D texture. A target with its own texture returns that; a layered one keeps
// a second texture, made on first use and filled from its layer.
GLuint GlRenderer::Impl::FlatTexture(const RenderTexture& rt) {
    GpuTarget& gpu = TargetFor(rt);
    if (!gpu.layers) return gpu.texture.get();
    if (!gpu.flat) {
        gpu.flat = MakeTexture();
        glBindTexture(GL_TEXTURE_2D, gpu.flat.get());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, rt.width(), rt.height(), 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        ApplySampling(rt);
    }
    // The blit runs only when the version differs, so repeated use of an unchanged mask costs no
    // copy.
    if (gpu.flatVersion != rt.version()) {
        gpu.flatVersion = rt.version();
        KeepingFramebuffers([&] {
            GlFramebuffer to = MakeFramebuffer();
            glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu.framebuffer.get());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.get());
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.flat.get(),
                                   0);
            glBlitFramebuffer(0, 0, rt.width(), rt.height(), 0, 0, rt.width(), rt.height(),
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        });
    }
    return gpu.flat.get();
}

// Returns the target when the material's mask lies in an array layer, and null when it has to be
// bound in another way. Asking can create the mask's device copy.
const GpuTarget* GlRenderer::Impl::LayeredMask(const Material& material) {
    if (material.shader() != "LitMasked") return nullptr;
    const auto* rt = dynamic_cast<const RenderTexture*>(material.GetTexture("_MaskTex").get());
    if (!rt) return nullptr;
    const GpuTarget& gpu = TargetFor(*rt);
    return gpu.layers ? &gpu : nullptr;
}

// Runs f with rt's framebuffer bound and the viewport covering it, then puts both back. Other
// state that f changes, such as blending or the depth test, stays as f left it.
template <class F>
void GlRenderer::Impl::WithTarget(RenderTexture& rt, F&& f) {
    GLint previous = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GpuTarget& gpu = TargetFor(rt);
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer.get());
    glViewport(0, 0, rt.width(), rt.height());
    f(gpu);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void GlRenderer::Clear(RenderTexture& target, const glm::vec4& colour, bool clearDepth) {
    // A texture without a device copy yet keeps the clear as all it holds: the copy is made when
    // it is first drawn into, sampled or read back. A level's new dig masks are cleared while
    // the last level's still stand (it goes at the end of the frame): made later, they take the
    // layers those gave back instead of growing the storage.
    if (!target.hasDepthBuffer() && !impl_->targets.contains(target.resourceId())) {
        // The colour is rounded to bytes here, and TargetFor later finds it as the pending fill
        // and clears the device copy with it.
        target.FillTexels(ToBytes(colour));
        target.MarkDrawn();
        return;
    }
    impl_->WithTarget(target, [&](GpuTarget&) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(colour.x, colour.y, colour.z, colour.w);
        GLbitfield bits = GL_COLOR_BUFFER_BIT;
        if (clearDepth && target.hasDepthBuffer()) {
            // glClear obeys the depth mask, so with depth writes off the depth buffer would stay
            // uncleared.
            glDepthMask(GL_TRUE);
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        glClear(bits);
    });
    target.MarkDrawn();
}

void GlRenderer::DrawMesh(RenderTexture& target, const Mesh& mesh, const glm::mat4& matrix,
                          const Material& material, int pass) {
    const ShaderInfo* shader = Shaders::Find(material.shader());
    // An unknown shader, a pass out of range or a mesh that is faulty or empty draws nothing and
    // leaves the texture unmarked.
    if (!shader || pass < 0 || pass >= shader->passes || !mesh.Problem().empty() || mesh.triangles().empty())
        return;
    if (shader->name != "MaskBrush" && shader->name != "Unlit") return;
    Impl& d = *impl_;
    d.WithTarget(target, [&](GpuTarget&) {
        // With these tests and blending off, the shader's output replaces each texel the mesh
        // covers, whichever way its triangles face.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        if (shader->name == "MaskBrush") {
            Program& p = d.Use("MaskBrush");
            p.Set(kModel, matrix);
            p.Set(kScaleOffset, material.GetVector("_ScaleOffset"));
            // Passes 0 and 1 write 0 and any later pass writes 1.
            p.Set(kValue, pass < 2 ? 0.0f : 1.0f);
        } else {
            Program& p = d.Use("Unlit");
            p.Set(kModel, matrix);
            p.Set(kNormalMatrix, glm::mat3(1.0f));
            p.Set(kToTarget, 1);
            p.Set(kColor, material.color());
            p.Set(kMainTex, 0);
            d.BindTexture(0, material.GetTexture("_MainTex").get());
            p.frame = -1;  // its shared uniforms changed
        }
        d.DrawGpuMesh(d.MeshFor(mesh));
        // The index buffer binding is part of the vertex array, so leaving the mesh's bound would
        // let later buffer calls change it.
        glBindVertexArray(0);
    });
    target.MarkDrawn();
}

// Reads the texture back bottom row first, as GL stores it. A texture not yet on the device gets
// its copy made first, so a clear that was only noted down is seen too.
Bitmap GlRenderer::ReadPixels(const RenderTexture& target) {
    Bitmap texels(target.width(), target.height());
    // The cast only satisfies WithTarget's signature; the function run here reads texels and
    // writes none.
    impl_->WithTarget(const_cast<RenderTexture&>(target), [&](GpuTarget&) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, texels.width, texels.height, GL_RGBA, GL_UNSIGNED_BYTE, texels.pixels.data());
    });
    // GL returns a red-only texel as red, 0, 0 and full alpha, so the texture settles which
    // channels count.
    target.KeepStoredChannels(texels);
    return texels;
}
