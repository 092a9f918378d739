#pragma once

#include <deque>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <vector>

#include "core/ObjectType_Old.h"
#include "core/Singleton.h"
#include "platform/resources/ObjectTemplate.h"

// Fixed rings of particle-effect instances, one per effect kind. A spawn restarts the instance
// at the front of its kind's ring and puts it straight back at the end: the caller never hands
// it back, and the least recently spawned instance is reused whether or not it has finished.
class ObjectPooler_Old : public Singleton<ObjectPooler_Old> {
public:
    using ObjectType_Old = ::ObjectType_Old;

    struct Pool_Old {
        ObjectType_Old typeOld = ObjectType_Old::ShoeParticle;
        TemplateRef Prefab;
        int Size = 0;

        void Fields(FieldVisitor& visit) {
            visit("typeOld", typeOld);
            visit("Prefab", Prefab);
            visit("Size", Size);
        }
    };

    std::vector<Pool_Old> Pools;

    // Builds the rings afresh (the rings of an earlier scene are dropped).
    void Start() override;

    // Restarts the next instance of the kind at the pose. With a parent it follows the parent for
    // 1.4 s of real time and then goes back where it came from, keeping its world place.
    static GameObject* SpawnFromPool(ObjectType_Old typeOld, glm::vec3 pos, glm::quat rotation,
                                     GameObject* parent = nullptr);
    // Brings every instance home under the pooler, inactive; the ring order is kept.
    void ResetPooler();
    int resetCount() const { return resetCount_; }

    void Fields(FieldVisitor& visit) override { visit("Pools", Pools); }

private:
    // Where a parented instance goes back to; a newer spawn of it replaces the older return.
    struct PendingReturn {
        Ref<GameObject> home;
        unsigned serial = 0;
    };

    static inline std::map<ObjectType_Old, std::deque<Ref<GameObject>>> PoolDictionary;
    static inline std::map<const GameObject*, PendingReturn> pendingReturns_;
    // The template of each kind, to replace an instance destroyed with a racer it followed.
    static inline std::map<ObjectType_Old, TemplateRef> prefabs_;
    static inline unsigned nextSerial_ = 0;
    int resetCount_ = 0;
};
