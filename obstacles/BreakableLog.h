#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tween.h"

// The shared behaviour of a log made of loose frozen pieces: an axe frees the pieces and blows
// them apart, a hammer makes the log bounce in size. The three kinds of log differ only in the
// few traits below.
class BreakableLog : public Component {
public:
    std::vector<Ref<Rigidbody>> _parts;
    glm::vec3 StartScale{0.0f};
    bool canScale = false;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;

    void SetIsKinematicWithGetComponents();

protected:
    struct Traits {
        bool guardBroken = false;   // a split log ignores every later entry
        bool playsAxeWood = false;  // the player's axe plays Axe_Wood
        float splitMass = 0.0f;     // above 0: the log's own body takes this mass on a split
        float explosionForce = 0.4f;
        bool piecesBecomeSolid = false;
    };
    explicit BreakableLog(Traits traits) : traits_(traits) {}

    // Only the first kind keeps a broken flag; the others answer false.
    virtual bool broken() const { return false; }
    virtual void SetBroken() {}

private:
    void AxeSplit(Collider& axe);
    void HammerBounce();

    Traits traits_;
    Tween bounce_;
};
