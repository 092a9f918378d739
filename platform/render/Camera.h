#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"

class Scene;

// A perspective view from its object: it looks along the transform's forward (+z), up is the
// transform's up.
class Camera : public Component {
public:
    enum class ClearFlags { Skybox, SolidColor };

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    ClearFlags clearFlags = ClearFlags::Skybox;
    glm::vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};

    void Fields(FieldVisitor& visit) override;

    // The first enabled camera on an active object tagged "MainCamera", else the first enabled
    // camera at all, in the running engine's scene; null when there is none.
    static Camera* main();
    static Camera* MainIn(const Scene& scene);

    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 projectionMatrix(float aspect) const;
    // World point to viewport (x, y from 0 at the bottom-left to 1 at the top-right; z the
    // distance in front of the camera), for the aspect of the renderer in use.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world, float aspect) const;
};

template <>
struct EnumNames<Camera::ClearFlags> {
    static std::vector<std::string> Get() { return {"Skybox", "SolidColor"}; }
};
