#pragma once

#include "platform/core/Component.h"

class Collider;

// While the player is inside its volume the camera follows height changes at another speed.
// Bound in data to a contact relay's trigger enter and exit lists, which hand over the collider.
class ChangeYFollow : public Component {
public:
    float boostedYfollow = 1.0f;
    float regularYfollow = 0.0f;  // the camera's own value, taken on the first frame

    void Start() override;
    void changeYFollow(Collider& other);
    void changeYFollowBack(Collider& other);

    void Fields(FieldVisitor& visit) override {
        visit("boostedYfollow", boostedYfollow);
        visit("regularYfollow", regularYfollow);
    }
};
