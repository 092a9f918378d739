#pragma once

#include <vector>

#include "core/Singleton.h"

// Moves the leader marker over the racer furthest along the track. It sits `offset` over the
// leader in the frame the leader moved; when the lead changes hands (another racer clearly
// ahead) it glides over to the new leader for leaderChangeGlide seconds, tracking it as it goes.
class TacManager : public Component {
public:
    static Ref<TacManager> Instance() { return FindInstance(_instance); }

    Ref<GameObject> Tac;
    std::vector<Ref<GameObject>> Transforms;
    glm::vec3 offset{0.0f};
    glm::vec3 target{0.0f};
    float leaderChangeGlide = 0.15f;
    float leadMargin = 0.5f;  // how far ahead another racer must be to take the lead over

    // Where the racer of an anchor is: the anchor's parent, the racer's root. The player's and the
    // bots' anchors sit at different heights on their racers, the roots alike. An anchor without
    // a parent stands for itself.
    static glm::vec3 RacerPosition(const GameObject& anchor);

    // After every frame hook, routine and tween, so that the marker sees where the racers are
    // drawn this frame.
    void LateUpdate() override;
    void ClearTrans() {
        Transforms.clear();
        _leader = nullptr;  // the next level's first leader is taken at once, not glided to
    }
    void AddTrans(GameObject* tr) { Transforms.emplace_back(tr); }

    void Fields(FieldVisitor& visit) override {
        visit("Tac", Tac);
        visit("Transforms", Transforms);
        visit("offset", offset);
        visit("leaderChangeGlide", leaderChangeGlide);
        visit("leadMargin", leadMargin);
    }

private:
    GameObject* _leader = nullptr;  // compared only, never followed: the anchor may be gone
    glm::vec3 _glideFrom{0.0f};
    float _glideAge = -1.0f;  // below zero: no glide running

    static inline Ref<TacManager> _instance;
};
