/*
 * Exposes the light's authored fields and derives its unit direction, straight down when the
 * transform's forward has practically no length.
 */
#include "platform/render/Light.h"

void Light::Fields(FieldVisitor& visit) {
    visit("color", color);
    visit("intensity", intensity);
    visit("ambientColor", ambientColor);
}

glm::vec3 Light::direction() const {
    glm::vec3 d = transform().forward();
    float length = glm::length(d);
    return length > 1e-6f ? d / length : glm::vec3(0.0f, -1.0f, 0.0f);
}
