#pragma once

#include <vector>

#include "core/Singleton.h"

// Moves the leader marker over the racer furthest along the track.
class TacManager : public Component {
public:
    static Ref<TacManager> Instance() { return FindInstance(_instance); }

    Ref<GameObject> Tac;
    std::vector<Ref<GameObject>> Transforms;
    glm::vec3 offset{0.0f};
    glm::vec3 target{0.0f};

    void Update() override;
    void ClearTrans() { Transforms.clear(); }
    void AddTrans(GameObject* tr) { Transforms.emplace_back(tr); }

    void Fields(FieldVisitor& visit) override {
        visit("Tac", Tac);
        visit("Transforms", Transforms);
        visit("offset", offset);
    }

private:
    static inline Ref<TacManager> _instance;
};
