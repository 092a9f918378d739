/*
 * Turns a scene into sorted draw lists without touching a device. Build copies sky, fog and light
 * values, then the camera's matrices, and sends each drawable renderer either straight to Add or,
 * with batches given, through StaticBatches first. Add culls against the view and picks a mesh
 * detail by screen size, while batch members are culled one by one and merged into index ranges.
 * GatherInstances is a separate step on a built list that folds repeated opaque items into
 * instanced ones. Items hold plain pointers to meshes and materials, so those must outlive the
 * list.
 */
#include "platform/render/RenderList.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shaders.h"
#include "platform/render/StaticBatches.h"

namespace {
// Built on first use and kept until the program ends, so items can hold its address. It stands in
// both for a missing material and for one whose shader is unknown.
const Material& DefaultMaterial() {
    static const Material material = [] {
        Material m("Lit");
        m.SetColor(glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
        return m;
    }();
    return material;
}

// Walks up through the parents and puts each name in front, so a "Lid" under "Box" under "Room"
// gives "Room/Box/Lid".
std::string ObjectPath(const GameObject& object) {
    std::string path = object.name();
    for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}
}  // namespace

// Tests in clip space before the division by w, so corners behind the camera need no special case.
// The test errs towards drawing: a box that misses the view but has no single plane with all eight
// corners beyond it still counts as visible.
bool RenderList::InView(const glm::mat4& viewProjection, const glm::mat4& model, glm::vec3 boundsMin,
                        glm::vec3 boundsMax) {
    glm::mat4 m = viewProjection * model;
    // The box is out when all eight corners lie beyond the same clip plane. Corners are the
    // lowest one plus the edges along x, y and z that lead to them.
    glm::vec4 low = m * glm::vec4(boundsMin, 1.0f);
    glm::vec3 size = boundsMax - boundsMin;
    // A matrix column times a side length is that side carried into clip space, which saves
    // transforming eight corners in full. The bits of i choose the sides: i = 5 adds the x and z
    // edges to the low corner.
    glm::vec4 edges[3] = {m[0] * size.x, m[1] * size.y, m[2] * size.z};
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        glm::vec4 c = low;
        if (i & 1) c += edges[0];
        if (i & 2) c += edges[1];
        if (i & 4) c += edges[2];
        if (c.x < -c.w) ++outside[0];
        if (c.x > c.w) ++outside[1];
        if (c.y < -c.w) ++outside[2];
        if (c.y > c.w) ++outside[3];
        if (c.z < -c.w) ++outside[4];
        if (c.z > c.w) ++outside[5];
    }
    for (int count : outside)
        if (count == 8) return false;
    return true;
}

RenderList::Item* RenderList::Add(RenderList& list, const glm::mat4& viewProjection, const Mesh* mesh,
                                  const Material* material, const glm::mat4& model, const glm::vec4& color,
                                  bool transparent, int renderers) {
    if (!InView(viewProjection, model, mesh->boundsMin(), mesh->boundsMax())) {
        list.culled += renderers;
        return nullptr;
    }
    Item item;
    item.material = material;
    item.model = model;
    item.color = color;
    item.renderers = renderers;
    glm::vec3 centre = glm::vec3(model * glm::vec4((mesh->boundsMin() + mesh->boundsMax()) * 0.5f, 1.0f));
    item.distance = glm::length(centre - list.cameraPosition);
    item.mesh =
        list.pixelHeight > 0.0f ? Primitives::ForScreenScale(mesh, list.PixelsPerUnit(model, centre)) : mesh;
    std::vector<Item>& part = transparent ? list.transparent : list.opaque;
    part.push_back(std::move(item));
    return &part.back();
}

// Uses the longest of the model's three axes, so a stretched object is judged by its largest side.
// With scale 1, projection[1][1] 2, a frame of 1000 pixels and depth 10 it gives 1 * 2 * 0.5 *
// 1000 / 10 = 100 pixels.
float RenderList::PixelsPerUnit(const glm::mat4& model, glm::vec3 centre) const {
    float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                            glm::length(glm::vec3(model[2]))});
    float depth = (viewProjection * glm::vec4(centre, 1.0f)).w;  // along the view
    // Close to the camera, or around it, it may fill the screen.
    if (depth <= scale) return pixelHeight;
    return scale * projection[1][1] * 0.5f * pixelHeight / depth;
}

// Works on the opaque part only, since transparent items must keep their far-to-near order. Four
// items, three of them sharing a mesh and material, become two: one with three instances and the
// one left over. Items that already carry instances are passed over, so a second call leaves them
// as they are.
void RenderList::GatherInstances() {
    // Masked meshes are dug ones, each its own; other shaders have no instanced program.
    const auto shareable = [](const Item& item) {
        return item.instances.empty() && !item.settling && item.renderers == 1 && item.firstIndex == 0 &&
               item.indexCount == 0 && item.material->shader() == "Lit";
    };
    std::map<std::pair<const Mesh*, const Material*>, std::vector<size_t>> repeats;
    for (size_t i = 0; i < opaque.size(); ++i)
        if (shareable(opaque[i])) repeats[{opaque[i].mesh, opaque[i].material}].push_back(i);
    std::vector<bool> gathered(opaque.size(), false);
    std::vector<Item> groups;
    for (auto& [key, indices] : repeats) {
        // A mesh that occurs once gains nothing from instancing and stays an ordinary item.
        if (indices.size() < 2) continue;
        std::sort(indices.begin(), indices.end(),
                  [&](size_t a, size_t b) { return opaque[a].distance < opaque[b].distance; });
        Item group;
        group.mesh = key.first;
        group.material = key.second;
        // Colour and distance come from the nearest copy. The distance places the whole group in
        // the final sort; each instance carries its own colour.
        group.color = opaque[indices.front()].color;
        group.distance = opaque[indices.front()].distance;
        group.renderers = static_cast<int>(indices.size());
        group.instances.reserve(indices.size());
        for (size_t i : indices) {
            group.instances.push_back({opaque[i].model, opaque[i].color});
            gathered[i] = true;
        }
        groups.push_back(std::move(group));
    }
    // Nothing has been moved out of opaque up to here, so the list can be left as it was.
    if (groups.empty()) return;
    std::vector<Item> rest;
    rest.reserve(opaque.size());
    for (size_t i = 0; i < opaque.size(); ++i)
        if (!gathered[i]) rest.push_back(std::move(opaque[i]));
    for (Item& group : groups) rest.push_back(std::move(group));
    opaque = std::move(rest);
    // The groups were appended at the end in the map's pointer order, so the near-to-far order has
    // to be restored.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const Item& a, const Item& b) { return a.distance < b.distance; });
}

RenderList RenderList::Build(const Scene& scene, float aspect, std::set<std::uint64_t>& reported,
                             StaticBatches* batches, float pixelHeight) {
    RenderList list;
    list.pixelHeight = pixelHeight;
    // A list built outside a running engine (a tool, a test) has its surfaces at rest.
    if (Engine::TryCurrent()) list.time = Time::time();
    if (const RenderSettings* settings = RenderSettings::In(scene)) {
        list.skyLow = glm::vec3(settings->SkyLow());
        list.skyHigh = glm::vec3(settings->SkyHigh());
        if (settings->skyMaterial) list.skyExponent = settings->skyMaterial->GetFloat("_Exponent", 1.0f);
        if (settings->fog) {
            // The enum starts at 0 for Linear, and adding 1 keeps 0 free to mean no fog: Linear
            // becomes 1, Exponential 2, ExponentialSquared 3.
            list.fog = {static_cast<float>(settings->fogMode) + 1.0f, settings->fogStartDistance,
                        settings->fogEndDistance, std::max(settings->fogDensity, 0.0f)};
            list.fogColor = glm::vec3(settings->FogColor());
        }
        if (settings->heightFog) {
            // Falloff and distance are kept above zero because they serve as divisors, as in
            // RenderSettings::HeightFogAmount, which applies the same limits.
            list.heightFog = {settings->heightFogHeight, std::max(settings->heightFogFalloff, 1e-3f),
                              std::clamp(settings->heightFogDensity, 0.0f, 1.0f),
                              std::max(settings->heightFogDistance, 1e-3f)};
            list.heightFogColor = glm::vec3(settings->HeightFogColor());
        }
    }
    if (const Light* light = scene.FindObjectOfType<Light>()) {
        list.lightDirection = light->direction();
        list.lightColor = glm::vec3(light->color) * std::max(light->intensity, 0.0f);
        list.ambient = glm::vec3(light->ambientColor);
    }

    const Camera* camera = Camera::MainIn(scene);
    // Without a camera nothing can be culled or sorted, so the list goes back with hasCamera
    // false, no items, and the sky, fog and light already filled in.
    if (!camera) return list;
    list.hasCamera = true;
    list.view = camera->worldToCameraMatrix();
    list.projection = camera->projectionMatrix(aspect);
    list.cameraPosition = camera->transform().position();
    list.clearToSky = camera->clearFlags == Camera::ClearFlags::Skybox;
    list.clearColor = camera->backgroundColor;
    list.viewProjection = list.projection * list.view;
    const glm::mat4& viewProjection = list.viewProjection;

    std::vector<StaticBatches::Candidate> candidates;
    for (const MeshRenderer* renderer : scene.FindObjectsOfType<MeshRenderer>()) {
        const Mesh* mesh = renderer->mesh.get();
        if (!mesh || mesh->triangles().empty()) continue;
        if (const std::string& problem = mesh->Problem(); !problem.empty()) {
            // insert reports true only for a new id, so a mesh shared by many renderers is logged
            // once, with the path of the first one met. The shader message below uses the same
            // mesh id as its key.
            if (reported.insert(mesh->resourceId()).second)
                Log::Error("mesh of \"" + ObjectPath(*renderer->gameObject()) +
                           "\" is not drawn: " + problem);
            continue;
        }
        const Material* material =
            renderer->sharedMaterial ? renderer->sharedMaterial.get() : &DefaultMaterial();
        if (!Shaders::Find(material->shader())) {
            if (reported.insert(mesh->resourceId()).second)
                Log::Error("material of \"" + ObjectPath(*renderer->gameObject()) +
                           "\" names no known shader \"" + material->shader() +
                           "\"; drawn with the default material");
            material = &DefaultMaterial();
        }
        glm::mat4 model = renderer->transform().localToWorldMatrix();
        glm::vec4 color = renderer->overrideColor ? renderer->color : material->color();
        // A low alpha alone is enough: an opaque material with an override colour of alpha 0.5 is
        // drawn as transparent, and so never becomes a batch candidate.
        bool transparent = material->blend == BlendMode::Alpha || color.w < 0.999f;
        if (batches && !transparent) {
            candidates.push_back({renderer, mesh, material, model, renderer->overrideColor, renderer->color});
            continue;
        }
        Add(list, viewProjection, mesh, material, model, color, transparent);
    }
    if (batches) {
        std::vector<StaticBatches::Fate> fates;
        for (const StaticBatches::Batch& batch : batches->Update(candidates, fates)) {
            glm::vec4 color = batch.overrideColor ? batch.color : batch.material->color();
            // One draw for each run of members in view, culled as they would be on their own;
            // a run of members small on screen draws their coarse stand-ins.
            Item run;
            // An Item starts with one renderer, but here zero marks an empty run, which flush does
            // not emit.
            run.renderers = 0;
            const auto flush = [&] {
                if (run.renderers > 0) list.opaque.push_back(run);
                run.renderers = 0;
            };
            for (size_t i = 0; i < batch.parts->size(); ++i) {
                const StaticBatches::Part& part = (*batch.parts)[i];
                if (!InView(viewProjection, part.model, part.boundsMin, part.boundsMax)) {
                    ++list.culled;
                    // A run is one unbroken index range, so a hidden member has to end it; the
                    // next visible member starts a new one.
                    flush();
                    continue;
                }
                glm::vec3 centre =
                    glm::vec3(part.model * glm::vec4((part.boundsMin + part.boundsMax) * 0.5f, 1.0f));
                float distance = glm::length(centre - list.cameraPosition);
                bool coarse = batch.coarseMesh && (*batch.coarseParts)[i].indexCount > 0 &&
                              pixelHeight > 0.0f &&
                              0.5f * list.PixelsPerUnit(part.model, centre) < Primitives::kCoarsestBelow;
                const Mesh* mesh = coarse ? batch.coarseMesh : batch.mesh;
                const StaticBatches::Part& drawn = coarse ? (*batch.coarseParts)[i] : part;
                // Full and coarse ranges index different triangle lists, so one run cannot span
                // both.
                if (run.renderers > 0 && run.mesh != mesh) flush();
                if (run.renderers == 0) {
                    run.mesh = mesh;
                    run.material = batch.material;
                    run.color = color;
                    run.firstIndex = drawn.firstIndex;
                    run.distance = distance;
                }
                // Stretches the range to this member's end, which relies on the parts lying one
                // after another in the mesh. Members at 0 and 36 with 36 indices each give 36 + 36
                // - 0 = 72.
                run.indexCount = drawn.firstIndex + drawn.indexCount - run.firstIndex;
                run.distance = std::min(run.distance, distance);
                ++run.renderers;
            }
            flush();
        }
        // Fates are matched to candidates by index, so the candidates must keep their order after
        // Update. Batched ones are already covered by the runs above.
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (fates[i] == StaticBatches::Fate::Batched) continue;
            const StaticBatches::Candidate& c = candidates[i];
            Item* item = Add(list, viewProjection, c.mesh, c.material, c.model,
                             c.overrideColor ? c.color : c.material->color(), false);
            // Add returns null for a culled mesh. The flag keeps GatherInstances from folding in
            // an item that is about to move to a batch.
            if (item) item->settling = fates[i] == StaticBatches::Fate::Settling;
        }
    }
    // Near to far: what the first meshes hide fails the depth test before it is shaded, and on a
    // software rasteriser shading is most of a frame.
    std::stable_sort(list.opaque.begin(), list.opaque.end(),
                     [](const Item& a, const Item& b) { return a.distance < b.distance; });
    // The render queue decides first and distance only within one queue, so a near surface in a
    // lower queue is drawn before a far one in a higher queue.
    std::stable_sort(list.transparent.begin(), list.transparent.end(), [](const Item& a, const Item& b) {
        if (a.material->renderQueue != b.material->renderQueue)
            return a.material->renderQueue < b.material->renderQueue;
        return a.distance > b.distance;
    });
    return list;
}
