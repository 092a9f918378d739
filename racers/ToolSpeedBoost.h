#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/physics/Rigidbody.h"

class Collider;

// On a tool model's trigger: a matching surface sets the racer's forward speed or pushes it.
class ToolSpeedBoost : public Component {
public:
    // This component's own numbering of the tools, not ToolType.
    enum class Tool { Hammer = 0, Axe = 1, PickAxe = 2, Oar = 3 };

    float axeToGroundBoost = 0.0f;
    float hammerToGroundBoost = 0.0f;
    float pickAxeToGroundBoost = 0.0f;
    float oarToGroundBoost = 0.0f;
    Ref<Rigidbody> playerRb;
    glm::vec3 speedBoost{0.0f};  // the force on walls, logs and water
    Tool tool = Tool::Hammer;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;

    void Fields(FieldVisitor& visit) override;

private:
    // Upward speed (m/s) above which a racer is still rising from a hammer's hop.
    static constexpr float kHopRising = 0.5f;

    void SetForwardSpeed(float speed);
};

template <>
struct EnumNames<ToolSpeedBoost::Tool> {
    static std::vector<std::string> Get() { return {"Hammer", "Axe", "PickAxe", "Oar"}; }
};
