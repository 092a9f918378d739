#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"

// A directional light: it shines along its transform's forward. The scene's first enabled
// light lights every lit material; its ambient colour fills the unlit sides.
class Light : public Component {
public:
    glm::vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;
    glm::vec4 ambientColor{0.45f, 0.5f, 0.6f, 1.0f};

    void Fields(FieldVisitor& visit) override;

    // The direction the light travels, in world space (unit length).
    glm::vec3 direction() const;
};
