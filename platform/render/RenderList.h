#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <set>
#include <string>
#include <vector>

class Camera;
class Material;
class Mesh;
class Scene;
class StaticBatches;

// What one frame draws, gathered from the scene without touching any device: the view, the
// light, sky and fog, and the visible mesh renderers, opaque ones near to far (what they hide
// is not shaded) and transparent ones far to near.
struct RenderList {
    // One copy of a mesh in a draw of many (instanced).
    struct Instance {
        glm::mat4 model{1.0f};
        glm::vec4 color{1.0f};
    };

    struct Item {
        const Mesh* mesh = nullptr;
        const Material* material = nullptr;
        glm::mat4 model{1.0f};
        glm::vec4 color{1.0f};  // the material's "_Color" or the renderer's override
        float distance = 0.0f;  // of the bounds' centre from the camera
        int renderers = 1;      // mesh renderers drawn by it (a static batch draws many)
        // The triangles drawn, as a range of the mesh's triangle list; all when indexCount is 0.
        size_t firstIndex = 0;
        size_t indexCount = 0;
        // When not empty, the whole mesh drawn once for each, near to far; model and color are
        // then unused.
        std::vector<Instance> instances;
        // About to join a static batch: drawn on its own until then, so it is not gathered.
        bool settling = false;
    };

    bool hasCamera = false;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};  // projection times view
    glm::vec3 cameraPosition{0.0f};
    bool clearToSky = true;
    glm::vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};

    glm::vec3 lightDirection{0.3f, -0.8f, 0.5f};
    glm::vec3 lightColor{0.0f};  // times intensity; black without a light
    glm::vec3 ambient{0.6f};

    glm::vec3 skyLow{0.98f, 0.86f, 0.74f};
    glm::vec3 skyHigh{0.36f, 0.62f, 0.93f};
    float skyExponent = 1.0f;
    // x mode (0 none, 1 linear, 2 exp, 3 exp2), y start, z end, w density.
    glm::vec4 fog{0.0f};
    glm::vec3 fogColor{0.0f};
    // x height, y falloff, z density (0 = off), w distance.
    glm::vec4 heightFog{0.0f, 1.0f, 0.0f, 40.0f};
    glm::vec3 heightFogColor{0.0f};
    float time = 0.0f;  // scaled game seconds: what moves on a surface by itself (water) follows it

    std::vector<Item> opaque;
    std::vector<Item> transparent;
    int culled = 0;
    // Height of the frame in pixels; with it small spheres and capsules are drawn with fewer
    // triangles. 0: every mesh at its full detail.
    float pixelHeight = 0.0f;

    // Builds the list for the scene's main camera at the given aspect. Broken meshes and
    // materials with unknown shaders are left out, each reported once in the log (reported keeps
    // the ids across frames). With batches (kept across frames), opaque meshes that stand still
    // are drawn merged. With pixelHeight, small built-in round meshes get fewer triangles.
    static RenderList Build(const Scene& scene, float aspect, std::set<std::uint64_t>& reported,
                            StaticBatches* batches = nullptr, float pixelHeight = 0.0f);

    // Whether a box in a model's space can be seen with the view and projection.
    static bool InView(const glm::mat4& viewProjection, const glm::mat4& model, glm::vec3 boundsMin,
                       glm::vec3 boundsMax);

    // The pixels one unit of a model's space covers on screen at centre (in the world), along
    // its longest axis.
    float PixelsPerUnit(const glm::mat4& model, glm::vec3 centre) const;

    // For a device that draws instances: opaque lit items of one whole mesh and one material
    // become one item of instances, in the near-to-far order of its nearest.
    void GatherInstances();

private:
    // Puts a mesh in view into the opaque or the transparent part and returns it, else counts it
    // culled.
    static Item* Add(RenderList& list, const glm::mat4& viewProjection, const Mesh* mesh,
                     const Material* material, const glm::mat4& model, const glm::vec4& color,
                     bool transparent, int renderers = 1);
};
