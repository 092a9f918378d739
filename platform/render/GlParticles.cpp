/*
 * Draws each particle as a quad of four vertices and six indices that faces the camera.
 * DrawParticles gathers the systems that have something to show, sorts them by distance, writes
 * all quads into one vertex and one index buffer, and then issues one draw per system from its
 * range of indices. The buffers keep the mesh vertex layout, so the Unlit program of the meshes
 * serves here too. It relies on the frame's list for the camera and on the caller for the blend,
 * depth and culling state.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/GlRendererImpl.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleRenderer.h"
#include "platform/render/Texture.h"

// The particle systems: camera-facing quads built each frame, drawn back to front after the
// transparent meshes.

using namespace gl_renderer;

// The vertex array records the attribute pointers and the index buffer binding, so it must be
// bound before both, and the vertex buffer must be bound before SetMeshLayout.
void GlRenderer::Impl::CreateParticleBuffers() {
    particleVao = MakeVertexArray();
    particleVertices = MakeBuffer();
    particleIndices = MakeBuffer();
    glBindVertexArray(particleVao.get());
    glBindBuffer(GL_ARRAY_BUFFER, particleVertices.get());
    SetMeshLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIndices.get());
}

void GlRenderer::Impl::DrawParticles(Scene& scene) {
    struct Batch {
        const Material* material;
        const ParticleSystem* system;
        const ParticleRenderer* renderer;
        float distance;
    };
    std::vector<Batch> batches;
    // Held for the whole function, because batches store raw pointers to it.
    std::shared_ptr<const Material> fallback = ParticleRenderer::DefaultMaterial();
    for (const ParticleSystem* system : scene.FindObjectsOfType<ParticleSystem>()) {
        if (system->particles().empty()) continue;
        // A system without a renderer component is still drawn, with the fallback material; a
        // disabled renderer hides it.
        const ParticleRenderer* renderer = system->GetComponent<ParticleRenderer>();
        if (renderer && !renderer->enabled()) continue;
        const Material* material = renderer && renderer->material ? renderer->material.get() : fallback.get();
        batches.push_back(
            {material, system, renderer, glm::length(system->transform().position() - list.cameraPosition)});
    }
    if (batches.empty()) return;
    // Whole systems are ordered by the distance of their origin; the particles inside one keep the
    // order of the system's list.
    std::stable_sort(batches.begin(), batches.end(),
                     [](const Batch& a, const Batch& b) { return a.distance > b.distance; });

    // The columns of the inverted view are the camera's axes in world space; normalising them
    // keeps any scale out of the quad size.
    glm::mat4 cameraPose = glm::inverse(list.view);
    glm::vec3 right = glm::normalize(glm::vec3(cameraPose[0]));
    glm::vec3 up = glm::normalize(glm::vec3(cameraPose[1]));
    glm::vec3 back = -glm::normalize(glm::vec3(cameraPose[2]));
    // Every system's quads go into the buffers in one upload before the first draw: a buffer
    // written between draws makes a software rasteriser finish everything drawn so far first.
    struct Range {
        size_t first = 0;
        size_t count = 0;
    };
    std::vector<Range> ranges;
    ranges.reserve(batches.size());
    scratch.clear();
    std::vector<std::uint32_t> indices;
    for (const Batch& batch : batches) {
        Range range{indices.size(), 0};
        const auto& particles = batch.system->particles();
        for (const Particle& particle : particles) {
            glm::vec3 centre = batch.system->WorldPosition(particle);
            float half = particle.size * 0.5f;
            glm::vec4 colour = particle.color;
            colour.w *= batch.renderer ? batch.renderer->FadeAt(particle.age, particle.lifetime)
                                       : ParticleRenderer::Fade(particle.age, particle.lifetime,
                                                                ParticleRenderer::kFadeOutPart);
            // The number of the quad's first vertex in the shared buffer. The third quad starts at
            // 8 and gets the indices 8, 9, 10 and 8, 10, 11.
            std::uint32_t base = static_cast<std::uint32_t>(scratch.size() / kFloatsPerVertex);
            const glm::vec2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
            for (const glm::vec2& c : corners) {
                glm::vec3 pos = centre + (right * c.x + up * c.y) * half;
                // Maps corner values of -1 and 1 to texture coordinates 0 and 1.
                glm::vec2 uv = c * 0.5f + 0.5f;
                scratch.insert(scratch.end(), {pos.x, pos.y, pos.z, back.x, back.y, back.z, uv.x, uv.y,
                                               colour.x, colour.y, colour.z, colour.w});
            }
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        range.count = indices.size() - range.first;
        ranges.push_back(range);
    }
    // The index buffer binding belongs to the bound vertex array, so this one must be bound before
    // the index upload.
    glBindVertexArray(particleVao.get());
    Upload(GL_ARRAY_BUFFER, particleVertices.get(), particleVertexCapacity, scratch.data(),
           scratch.size() * sizeof(float), true);
    Upload(GL_ELEMENT_ARRAY_BUFFER, particleIndices.get(), particleIndexCapacity, indices.data(),
           indices.size() * sizeof(std::uint32_t), true);

    Program& p = UseForFrame("Unlit");
    // The quads are already in world space, and a mesh drawn earlier with Unlit may have left its
    // own transform in the program.
    p.Set(kModel, glm::mat4(1.0f));
    p.Set(kNormalMatrix, glm::mat3(1.0f));
    for (size_t i = 0; i < batches.size(); ++i) {
        const Batch& batch = batches[i];
        SetMaterial(p, *batch.material, batch.material->color());
        // A particle material without a picture draws soft dots, not squares.
        if (!batch.material->GetTexture("_MainTex")) BindTexture(0, ParticleRenderer::SoftDot().get());
        // The offset is in bytes: a system that follows 10 particles starts at index 60, which is
        // byte 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(ranges[i].count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(ranges[i].first * sizeof(std::uint32_t)));
        ++owner.stats_.drawCalls;
        owner.stats_.triangles += static_cast<long>(ranges[i].count / 3);
    }
}
