#include "racers/ToolSpeedBoost.h"

#include "platform/physics/Collider.h"

void ToolSpeedBoost::Fields(FieldVisitor& visit) {
    visit("axeToGroundBoost", axeToGroundBoost);
    visit("hammerToGroundBoost", hammerToGroundBoost);
    visit("pickAxeToGroundBoost", pickAxeToGroundBoost);
    visit("oarToGroundBoost", oarToGroundBoost);
    visit("playerRb", playerRb);
    visit("speedBoost", speedBoost);
    visit("tool", tool);
}

// Forward is world +z; the sideways and vertical speeds are kept.
void ToolSpeedBoost::SetForwardSpeed(float speed) {
    glm::vec3 velocity = playerRb->velocity();
    velocity.z = speed;
    playerRb->SetVelocity(velocity);
}

void ToolSpeedBoost::OnTriggerEnter(Collider& other) {
    switch (tool) {
        case Tool::Hammer:
            if (other.CompareTag("wall")) {
                // One hop at a time: the swinging hammer meets the wall again and again, and each
                // push on top of the last threw a racer up to 18 m and over the next obstacle.
                if (playerRb->velocity().y <= kHopRising) playerRb->AddForce(speedBoost * 200.0f);
            } else if (other.CompareTag("ground") || other.CompareTag("Brick"))
                SetForwardSpeed(hammerToGroundBoost);
            break;
        case Tool::Axe:
            if (other.CompareTag("log"))
                playerRb->AddForce(speedBoost);
            else if (other.CompareTag("ground"))
                SetForwardSpeed(axeToGroundBoost);
            break;
        case Tool::PickAxe:
            if (other.CompareTag("ground")) SetForwardSpeed(pickAxeToGroundBoost);
            break;
        case Tool::Oar:
            if (other.CompareTag("Water"))
                playerRb->AddForce(speedBoost * 100.0f);
            else if (other.CompareTag("ground"))
                SetForwardSpeed(oarToGroundBoost);
            break;
    }
}

void ToolSpeedBoost::OnTriggerStay(Collider& other) {
    bool pushes = (tool == Tool::Hammer && other.CompareTag("wall")) ||
                  (tool == Tool::Axe && other.CompareTag("log")) ||
                  (tool == Tool::Oar && other.CompareTag("Water"));
    if (pushes) playerRb->AddForce(speedBoost);
}
