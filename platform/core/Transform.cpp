/*
 * Keeps a local pose per object and derives world values from it through the chain of parents.
 * World matrix, rotation and scale are cached under the bits of known_; setters write the local
 * pose and then call MarkChanged, which clears the caches of the whole subtree and tells the
 * watchers. World setters convert into the parent's space first, so the local pose stays the
 * single source. Any new code that writes a local field must call MarkChanged afterwards.
 */
#include "platform/core/Transform.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

#include "platform/core/GameObject.h"

glm::quat Transform::EulerToQuat(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::QuatToEuler(const glm::quat& q) {
    // Inverse of EulerToQuat (rotation = Ry * Rx * Rz).
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm indexes by column, then row: m[2][1] is row 1 of the third column, which is -sin(x) for
    // Ry * Rx * Rz.
    float sx = -m[2][1];
    // Rounding can push the value just past 1, where asin would return NaN.
    sx = std::fmax(-1.0f, std::fmin(1.0f, sx));
    float x = std::asin(sx);
    float y, z;
    // Near x = 90 or -90 degrees cos(x) nears zero and both atan2 calls lose their inputs. There y
    // and z turn about the same axis, so z is set to 0 and y takes the whole turn.
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 degrees = glm::degrees(glm::vec3(x, y, z));
    // Brings angles into the range from 0 to 360, so -30 becomes 330.
    for (int i = 0; i < 3; ++i)
        if (degrees[i] < 0.0f) degrees[i] += 360.0f;
    return degrees;
}

glm::vec3 Transform::localEulerAngles() const {
    return QuatToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    localRotation_ = EulerToQuat(degrees);
    MarkChanged();
}

// Translation * rotation * scale: a point is scaled first, then turned, then moved.
glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorldMatrix() const {
    if (!(known_ & kMatrix)) {
        Transform* p = parent();
        // The recursion also fills the cache of each ancestor it passes, so siblings read later
        // reuse it.
        worldMatrix_ = p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
        known_ |= kMatrix;
    }
    return worldMatrix_;
}

glm::vec3 Transform::position() const {
    Transform* p = parent();
    // localPosition_ is in the parent's space, so the parent's matrix is applied and not this
    // object's own.
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

glm::quat Transform::rotation() const {
    if (!(known_ & kRotation)) {
        Transform* p = parent();
        // Normalized at each level so that rounding does not pile up down a deep chain.
        worldRotation_ = p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
        known_ |= kRotation;
    }
    return worldRotation_;
}

glm::vec3 Transform::lossyScale() const {
    if (!(known_ & kScale)) {
        Transform* p = parent();
        // A product per axis that ignores rotation, so it is inexact when a turned child sits
        // under an unevenly scaled parent.
        worldScale_ = p ? p->lossyScale() * localScale_ : localScale_;
        known_ |= kScale;
    }
    return worldScale_;
}

glm::vec3 Transform::eulerAngles() const {
    return QuatToEuler(rotation());
}

void Transform::SetPosition(const glm::vec3& world) {
    Transform* p = parent();
    localPosition_ = p ? p->InverseTransformPoint(world) : world;
    MarkChanged();
}

void Transform::SetRotation(const glm::quat& world) {
    Transform* p = parent();
    // World is parent * local, so local is inverse(parent) * world: with the parent at 30 degrees
    // about y, a world turn of 90 is stored as 60.
    localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
    MarkChanged();
}

void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(EulerToQuat(degrees));
}

// Marks the subtree twice, so watchers are told twice.
void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

void Transform::Rotate(const glm::vec3& localEulerDegrees) {
    // Multiplying on the right turns about the object's own axes, not the parent's.
    localRotation_ = glm::normalize(localRotation_ * EulerToQuat(localEulerDegrees));
    MarkChanged();
}

// The link lives inside the watcher, so a watcher can be in the list of one Transform at a time.
void Transform::AddWatcher(TransformWatcher& watcher) {
    watcher.nextWatcher_ = watchers_;
    watchers_ = &watcher;
}

void Transform::RemoveWatcher(TransformWatcher& watcher) {
    // link is the pointer that leads to the current watcher, so removing the first needs no
    // special case. A watcher not in the list is left alone.
    for (TransformWatcher** link = &watchers_; *link; link = &(*link)->nextWatcher_)
        if (*link == &watcher) {
            *link = watcher.nextWatcher_;
            watcher.nextWatcher_ = nullptr;
            return;
        }
}

void Transform::MarkChanged() {
    ++changes_;
    // Cleared before the watchers are told, so they read this object's new pose. The children
    // follow afterwards, each below an ancestor already cleared.
    known_ = 0;
    TellWatchers();
    for (size_t i = 0; i < owner_.childCount(); ++i) owner_.child(i)->transform().MarkChanged();
}

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // The world pose is read before Reparent, because it depends on the old parent.
    glm::vec3 worldPosition = position();
    glm::quat worldRotation = rotation();
    glm::vec3 worldScale = lossyScale();
    owner_.Reparent(newParent ? newParent->gameObject() : nullptr);
    MarkChanged();
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        glm::vec3 parentScale = newParent ? newParent->lossyScale() : glm::vec3(1.0f);
        // A world scale of 6 under a parent scale of 2 gives a local 3. Where the parent's scale
        // is 0 the world value is stored undivided.
        for (int i = 0; i < 3; ++i)
            localScale_[i] = parentScale[i] != 0.0f ? worldScale[i] / parentScale[i] : worldScale[i];
        MarkChanged();
    }
}

int Transform::childCount() const {
    return static_cast<int>(owner_.childCount());
}

Transform* Transform::GetChild(int index) const {
    // Checked before the cast, which would turn a negative index into a huge one.
    if (index < 0 || index >= childCount())
        throw std::out_of_range("child " + std::to_string(index) + " of \"" + owner_.name() +
                                "\" does not exist (" + std::to_string(childCount()) + " children)");
    return &owner_.child(static_cast<size_t>(index))->transform();
}

int Transform::GetSiblingIndex() const {
    return owner_.siblingIndex();
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent()) t = t->parent();
    return const_cast<Transform*>(t);
}

// A Transform counts as a child of itself; a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

glm::quat Transform::LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    float length = glm::length(forward);
    // Too short to give a direction, so the result is no rotation.
    if (length < 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 z = forward / length;
    glm::vec3 x = glm::cross(up, z);
    // With forward and up both (0, 1, 0) the first cross product is zero; this one gives x = (-1,
    // 0, 0), and y becomes (0, 0, 1).
    if (glm::length(x) < 1e-6f) x = glm::cross(glm::vec3(0, 0, 1), z);  // looking straight up or down
    x = glm::normalize(x);
    glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::quat Transform::RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; the cap at 1
    // keeps acos in range.
    float cosine = std::fmin(1.0f, std::fabs(glm::dot(glm::normalize(from), glm::normalize(to))));
    float angle = glm::degrees(2.0f * std::acos(cosine));
    if (angle <= maxDegrees || angle < 1e-4f) return glm::normalize(to);
    // For rotations 90 degrees apart and a limit of 30, this goes a third of the way.
    return glm::normalize(glm::slerp(from, to, maxDegrees / angle));
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
    // A point at the object's own position gives a zero direction, so the world rotation becomes
    // identity.
    SetRotation(LookRotation(worldPoint - position(), worldUp));
}
