/*
 * Hands out instances of one template from a queue of idle ones and takes them back for reuse.
 * Initialize must run first: it registers the pool with ObjectPoolModule and, for a static pool,
 * fills the queue. The Spawn overloads take from the front through GetInstance, which also records
 * the instance at the end of the busy queue, then place it and call OnSpawn. ReturnInstance undoes
 * this, and HandleEmptyPool decides what happens once the limit is reached with nothing idle.
 */
#include "pooling/Pool.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/AuthoredBounds.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/resources/Resources.h"
#include "pooling/ObjectPoolModule.h"
#include "pooling/Poolable.h"

Pool::Pool(TemplateRef _prefabObject, int _poolAmount, poolType _type, emptyPoolBehavior _emptyBehavior)
    : emptyBehavior(_emptyBehavior),
      type(_type),
      prefabObject(WithPoolable(_prefabObject)),
      poolAmount(_poolAmount) {}

// The ticket's template is taken as it is, without WithPoolable, so it must already carry a
// Poolable or InitializeInstance throws.
Pool::Pool(const PoolTicket& ticket)
    : emptyBehavior(ticket.emptyBehavior),
      type(ticket.type),
      prefabObject(ticket.objectToPool),
      poolAmount(ticket.poolAmount) {}

void Pool::Initialize() {
    if (isInitiialized)
        Log::Info(
            "pool with ID: " + std::to_string(poolID) +
            " is already initialized but there was a redundant initialization attempt. (pool.Initialize is "
            "called more than once on the same pool)");
    pool = {};
    std::string field =
        "poolAmount of the pool of \"" + (prefabObject ? prefabObject->path : std::string("?")) + "\"";
    poolAmount = WithinAuthoredBounds(poolAmount, 0, kMaxPoolSize, AuthoredAt(authoredIn, field));
    // Registration comes before GeneratePool, because it sets the poolID used in messages and
    // supplies the parent under which instances are made.
    poolParent = &Require(ObjectPoolModule::I().get(), "ObjectPoolModule in the scene").AddPool(*this);
    if (type == poolType::Static) GeneratePool();
    isInitiialized = true;
}

void Pool::GeneratePool() {
    // A dynamic pool starts empty and makes its instances one at a time in GetInstance.
    if (type != poolType::Static) return;
    for (int i = 0; i < poolAmount; ++i) CreateInstance();
}

GameObject& Pool::CreateInstanceObject() {
    if (!prefabObject)
        throw MissingReference("pool with ID: " + std::to_string(poolID) +
                               " has no template to make instances of");
    GameObject* instance = Instantiate(prefabObject, std::nullopt, std::nullopt, poolParent.get());
    // Counts instances ever made; one destroyed elsewhere still counts towards poolAmount.
    totalCreated += 1;
    return *instance;
}

void Pool::CreateInstance() {
    GameObject& instance = CreateInstanceObject();
    // Comes before the push, so an instance without a Poolable throws here and never enters the
    // idle queue.
    InitializeInstance(instance);
    pool.push_back(&instance);
    if (Poolable* poolable = instance.GetComponent<Poolable>()) poolable->idle_ = true;
}

void Pool::InitializeInstance(GameObject& instance) {
    Poolable* poolable = instance.GetComponent<Poolable>();
    if (!poolable)
        throw MissingReference("pool with ID: " + std::to_string(poolID) + ": template \"" +
                               prefabObject->path + "\" has no Poolable component");
    poolable->Initialize(shared_from_this());
    // This list keeps idle and busy instances alike, which is how DestroyPool finds those still in
    // use.
    instances.push_back(&instance);
}

GameObject& Pool::GetInstance() {
    // A dynamic pool with poolAmount 3 makes a new instance for each of its first three takes that
    // find nothing idle. After that totalCreated equals poolAmount, and the next such take goes to
    // HandleEmptyPool.
    if (pool.empty()) {
        if (type == poolType::Dynamic && totalCreated < poolAmount)
            CreateInstance();
        else if (totalCreated == poolAmount)
            HandleEmptyPool();
    }
    // An idle instance destroyed by someone else is dropped rather than handed out.
    while (!pool.empty() && !pool.front()) pool.pop_front();
    if (pool.empty())
        throw std::logic_error("pool with ID: " + std::to_string(poolID) +
                               " has no idle instance to hand out (the queue is empty)");
    // Copied before pop_front, which destroys the queue's own entry.
    Ref<GameObject> instance = pool.front();
    pool.pop_front();
    Poolable* poolable = instance->GetComponent<Poolable>();
    if (poolable) {
        poolable->idle_ = false;
        // Counts this instance's entries in busyInstances; whoever removes an entry must lower it
        // too, since RemoveFromBusyList trusts a 0 and skips its search.
        poolable->busyEntries_ += 1;
    }
    busyInstances.push_back(poolable);
    lastSpawnedObject = instance;
    return *instance;
}

void Pool::HandleEmptyPool() {
    switch (emptyBehavior) {
        case emptyPoolBehavior::CallBack: {
            if (busyInstances.empty()) return;  // the take reports the empty queue
            // The front of the busy queue is the instance handed out longest ago, so that one is
            // called back even if it is still in use.
            Ref<Poolable> oldest = busyInstances.front();
            busyInstances.pop_front();
            if (oldest) {
                oldest->busyEntries_ -= 1;
                oldest->ReturnToPool();
            }
            break;
        }
        case emptyPoolBehavior::Expand:
            if (type == poolType::Dynamic) {
                poolAmount += 1;
                CreateInstance();
            } else if (type == poolType::Static) {
                // With the default step of 4, a full static pool of 10 grows to 14 and the loop
                // makes four instances at once.
                poolAmount +=
                    Require(ObjectPoolModule::I().get(), "ObjectPoolModule in the scene").poolExpansionStep();
                while (totalCreated < poolAmount) CreateInstance();
            }
            break;
    }
}

void Pool::CallOnSpawn(GameObject& instance) {
    // With manualOnSpawnCall set, no overload calls OnSpawn; that is left to the caller.
    if (manualOnSpawnCall) return;
    Require(instance.GetComponent<Poolable>(), "Poolable on a pooled instance").OnSpawn();
}

void Pool::Spawn() {
    CallOnSpawn(GetInstance());
}

void Pool::Spawn(glm::vec3 spawnPosition, glm::quat spawnRotation) {
    GameObject& instance = GetInstance();
    // Placed before CallOnSpawn, so OnSpawn already sees the final pose.
    instance.transform().SetPositionAndRotation(spawnPosition, spawnRotation);
    CallOnSpawn(instance);
}

void Pool::Spawn(glm::vec3 spawnPosition, glm::quat spawnRotation, GameObject* parentObject) {
    GameObject& instance = GetInstance();
    instance.transform().SetPositionAndRotation(spawnPosition, spawnRotation);
    // The pose is set first and the world place kept while attaching, so spawnPosition stays a
    // world position whatever the parent.
    instance.transform().SetParent(parentObject ? &parentObject->transform() : nullptr, true);
    CallOnSpawn(instance);
}

bool Pool::Spawn(glm::vec3 rayOrigin, glm::vec3 raycastDirection, float distance, std::uint32_t mask,
                 bool randomRotation) {
    RaycastHit hit;
    // The ray is cast before an instance is taken, so a miss leaves both queues untouched.
    if (!PhysicsWorld::Of(Engine::Current()).Raycast(rayOrigin, raycastDirection, distance, mask, &hit))
        return false;
    GameObject& instance = GetInstance();
    instance.transform().SetPosition(hit.point);

    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 forward(0.0f, 0.0f, 1.0f);
    glm::vec3 direction = up;
    if (randomRotation) {
        // Takes the axis less in line with the normal, as a cross product of parallel vectors
        // would be zero. On flat ground, with normal (0, 1, 0), forward is chosen and the tangent
        // is (-1, 0, 0).
        glm::vec3 reference =
            std::fabs(glm::dot(hit.normal, up)) < std::fabs(glm::dot(hit.normal, forward)) ? up : forward;
        glm::vec3 tangent = glm::cross(reference, hit.normal);
        float angle = Random::Range(0.0f, 360.0f);
        // Turning the tangent about the normal keeps it in the surface, so only the heading
        // varies.
        direction = glm::angleAxis(glm::radians(angle), glm::normalize(hit.normal)) * tangent;
    }
    instance.transform().SetRotation(Transform::LookRotation(direction, hit.normal));
    CallOnSpawn(instance);
    return true;
}

GameObject* Pool::GetSpawnInstance() {
    return lastSpawnedObject.get();
}

void Pool::ReturnInstance(Poolable& instance) {
    instance.transform().SetParent(poolParent ? &poolParent->transform() : nullptr, true);
    RemoveFromBusyList(instance);
    // Returned twice, it would sit twice in the idle queue and be handed out to two callers.
    if (instance.idle_) return;
    instance.idle_ = true;
    pool.push_back(instance.gameObject());
}

void Pool::RemoveFromBusyList(Poolable& instance) {
    if (instance.busyEntries_ == 0) return;  // nothing to drop: the queue stays as it is
    instance.busyEntries_ = 0;
    // Drops every entry of this instance and keeps the others in order, so the oldest stays in
    // front for CallBack.
    std::deque<Ref<Poolable>> kept;
    for (const Ref<Poolable>& entry : busyInstances)
        if (entry.get() != &instance) kept.push_back(entry);
    busyInstances = std::move(kept);
}

void Pool::ResetPool() {
    // The count is fixed at the start, so instances spawned during a return cannot prolong the
    // loop. Emptiness is checked as well, because a return may shorten the queue.
    size_t n = busyInstances.size();
    for (size_t i = 0; i < n && !busyInstances.empty(); ++i) {
        Ref<Poolable> oldest = busyInstances.front();
        busyInstances.pop_front();
        if (oldest) {
            oldest->busyEntries_ -= 1;
            oldest->ReturnToPool();
        }
    }
}

void Pool::DestroyPool() {
    for (const Ref<GameObject>& instance : instances)
        if (instance) Destroy(instance.get());
}

// Returns the template itself if one of its components is a Poolable, otherwise a copy with one
// added. A missing template or one whose data is no object comes back unchanged.
TemplateRef WithPoolable(const TemplateRef& prefab) {
    if (!prefab || !prefab->data.is_object()) return prefab;
    const nlohmann::json& components =
        prefab->data.contains("components") ? prefab->data["components"] : nlohmann::json();
    if (components.is_array())
        for (const nlohmann::json& component : components) {
            if (!component.is_object() || !component.contains("type") || !component["type"].is_string())
                continue;
            const TypeInfo* info = TypeRegistry::Get().Find(component["type"].get<std::string>());
            if (!info || !info->create) continue;
            std::unique_ptr<Component> probe = info->create();
            // Testing a real object with dynamic_cast also recognises classes derived from
            // Poolable, which comparing type names would miss.
            if (dynamic_cast<Poolable*>(probe.get())) return prefab;
        }
    // The component goes into a copy, so other users of the shared template do not gain a
    // Poolable.
    auto copy = std::make_shared<ObjectTemplate>(*prefab);
    copy->data["components"].push_back({{"type", "Poolable"}});
    return copy;
}
