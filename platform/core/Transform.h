#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class GameObject;
class Transform;

// Told of every change of an object's world pose (a write of its own pose or an ancestor's, a new
// parent) and of its layer, so that a system keeping its own copy of many objects (the physics
// world) looks at the ones that changed instead of polling them all. Must not write Transforms.
class TransformWatcher {
public:
    virtual void ObjectChanged() = 0;

protected:
    ~TransformWatcher() = default;

private:
    friend class Transform;
    TransformWatcher* nextWatcher_ = nullptr;
};

// Local pose of a scene object relative to its parent. World values are computed on demand and
// kept until this object or an ancestor changes (the world pose of a deep object is read far more
// often than it is written, and every read would otherwise walk up to the root).
// World +z is forward, +y up, +x right.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return &owner_; }

    // Grows with every write of the local pose and every change of parent, of this object or of
    // any ancestor (a dirty flag that each reader clears for itself by remembering the count it
    // saw): while it stands still, the world pose has not changed. A write of the same value
    // counts too.
    std::uint64_t changeCount() const { return changes_; }

    // A watcher is told until it is removed; it must be removed before this Transform goes.
    void AddWatcher(TransformWatcher& watcher);
    void RemoveWatcher(TransformWatcher& watcher);
    // Tells the watchers of a change that is not a pose (the object's layer).
    void TellWatchers() {
        for (TransformWatcher* w = watchers_; w; w = w->nextWatcher_) w->ObjectChanged();
    }

    glm::vec3 localPosition() const { return localPosition_; }
    glm::quat localRotation() const { return localRotation_; }
    glm::vec3 localScale() const { return localScale_; }
    glm::vec3 localEulerAngles() const;
    void SetLocalPosition(const glm::vec3& value) {
        localPosition_ = value;
        MarkChanged();
    }
    void SetLocalRotation(const glm::quat& value) {
        localRotation_ = glm::normalize(value);
        MarkChanged();
    }
    // Both at once, telling the subtree once.
    void SetLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
        localPosition_ = position;
        localRotation_ = glm::normalize(rotation);
        MarkChanged();
    }
    void SetLocalScale(const glm::vec3& value) {
        localScale_ = value;
        MarkChanged();
    }
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    glm::vec3 eulerAngles() const;
    void SetPosition(const glm::vec3& world);
    void SetRotation(const glm::quat& world);
    void SetEulerAngles(const glm::vec3& degrees);
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const {
        return glm::inverse(rotation()) * world;
    }

    void Translate(const glm::vec3& worldOffset) { SetPosition(position() + worldOffset); }
    void Rotate(const glm::vec3& localEulerDegrees);

    Transform* parent() const;
    // Keeps the world pose by default, like re-parenting in the editor.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;  // throws std::out_of_range naming the object
    int GetSiblingIndex() const;
    Transform* root() const;
    bool IsChildOf(const Transform* ancestor) const;

    // Turns the object so that its forward axis points at the world point.
    void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    // The rotation whose forward (+z) is `forward` and whose up is as close to `up` as it can be.
    static glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
    // Turns `from` toward `to` by at most maxDegrees.
    static glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);

    // Euler angles in degrees, applied z, then x, then y (the editor's convention).
    static glm::quat EulerToQuat(const glm::vec3& degrees);
    static glm::vec3 QuatToEuler(const glm::quat& rotation);

private:
    // Counts a change of this object's pose and of every descendant's world pose.
    void MarkChanged();

    GameObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    std::uint64_t changes_ = 0;
    TransformWatcher* watchers_ = nullptr;

    // The world values as last worked out; a bit of `known_` per value, all cleared by a change.
    enum Known : std::uint8_t { kMatrix = 1, kRotation = 2, kScale = 4 };
    mutable std::uint8_t known_ = 0;
    mutable glm::mat4 worldMatrix_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 worldScale_{1.0f};
};
