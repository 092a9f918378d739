#pragma once

#include <cstdint>
#include <deque>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/resources/ObjectTemplate.h"
#include "pooling/PoolTicket.h"
#include "pooling/PoolTypes.h"

class Poolable;

// Reusable instances of one template: made once (all at initialisation, or one per take on
// demand), handed out by Spawn and given back by Poolable::ReturnToPool instead of being
// destroyed. Pools are shared objects (make them with std::make_shared): the module and every
// adopted instance hold them.
class Pool : public std::enable_shared_from_this<Pool> {
public:
    using poolType = ::poolType;
    using emptyPoolBehavior = ::emptyPoolBehavior;

    int poolID = -1;
    Ref<GameObject> poolParent;
    bool isInitiialized = false;
    emptyPoolBehavior emptyBehavior = emptyPoolBehavior::Expand;
    poolType type = poolType::Dynamic;
    TemplateRef prefabObject;
    Ref<GameObject> lastSpawnedObject;
    std::deque<Ref<Poolable>> busyInstances;
    int poolAmount = 0;
    int totalCreated = 0;
    // The file the pool's size was authored in, for the error when it is out of bounds.
    std::string authoredIn;

    // Adds a Poolable to the template when it has none.
    explicit Pool(TemplateRef _prefabObject, int _poolAmount = 30, poolType _type = poolType::Dynamic,
                  emptyPoolBehavior _emptyBehavior = emptyPoolBehavior::Expand);
    explicit Pool(const PoolTicket& ticket);
    virtual ~Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Registers with the module (ID and parent object) and, for a static pool, makes every
    // instance. Must run once before the first take. A size outside 0..kMaxPoolSize is an error
    // and the nearest bound is used.
    void Initialize();
    void GeneratePool();

    virtual void Spawn();
    virtual void Spawn(glm::vec3 spawnPosition, glm::quat spawnRotation);
    virtual void Spawn(glm::vec3 spawnPosition, glm::quat spawnRotation, GameObject* parentObject);
    // Spawns at the surface the ray hits, its up axis along the surface normal; false on a miss.
    virtual bool Spawn(glm::vec3 rayOrigin, glm::vec3 raycastDirection, float distance, std::uint32_t mask,
                       bool randomRotation);
    virtual GameObject* GetSpawnInstance();

    // Takes the instance home; Poolable::ReturnToPool deactivates and resets it after this.
    void ReturnInstance(Poolable& instance);
    // Returns every instance in use, oldest first.
    void ResetPool();
    // Destroys every instance ever made, idle or in use.
    void DestroyPool();

    // Read access for tools and tests.
    const std::vector<Ref<GameObject>>& instanceList() const { return instances; }
    const std::deque<Ref<GameObject>>& idleQueue() const { return pool; }

protected:
    bool manualOnSpawnCall = false;
    std::vector<Ref<GameObject>> instances;
    std::deque<Ref<GameObject>> pool;

    virtual void InitializeInstance(GameObject& instance);
    GameObject& CreateInstanceObject();
    // The take: the oldest idle instance, moved to the busy queue, still inactive.
    GameObject& GetInstance();

private:
    void CreateInstance();
    void HandleEmptyPool();
    void RemoveFromBusyList(Poolable& instance);
    void CallOnSpawn(GameObject& instance);
};
