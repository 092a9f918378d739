/*
 * Finds the scene's main camera and builds the matrices that take a world point to the viewport.
 * The view matrix comes from the object's pose and the projection from the lens fields and an
 * aspect; WorldToViewportPoint applies one after the other and keeps the view depth as z.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/Renderer.h"

void Camera::Fields(FieldVisitor& visit) {
    visit("fieldOfView", fieldOfView);
    visit("nearClipPlane", nearClipPlane);
    visit("farClipPlane", farClipPlane);
    visit("clearFlags", clearFlags);
    visit("backgroundColor", backgroundColor);
}

Camera* Camera::main() {
    Engine* engine = Engine::TryCurrent();
    return engine ? MainIn(engine->scene()) : nullptr;
}

Camera* Camera::MainIn(const Scene& scene) {
    std::vector<Camera*> cameras = scene.FindObjectsOfType<Camera>();
    for (Camera* camera : cameras)
        if (camera->CompareTag("MainCamera")) return camera;
    return cameras.empty() ? nullptr : cameras.front();
}

glm::mat4 Camera::worldToCameraMatrix() const {
    // The inverse of the pose without scale: a scaled camera object must not squash the view.
    glm::mat4 pose =
        glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    // The limits keep the projection from dividing by zero: near and far both 0 become 0.0001 and
    // 0.0001001.
    float nearPlane = std::max(nearClipPlane, 1e-4f);
    float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect > 0.0f ? aspect : 1.0f, nearPlane, farPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    return WorldToViewportPoint(world, Renderer::Current().aspect());
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world, float aspect) const {
    glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = projectionMatrix(aspect) * view;
    // Here w equals the view depth, so a point in the camera's own plane cannot be divided and
    // gets the middle of the viewport. Behind the camera w is negative and x and y come out
    // mirrored; only a negative z tells.
    if (std::abs(clip.w) < 1e-9f) return {0.5f, 0.5f, view.z};
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z};
}
