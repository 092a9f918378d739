#pragma once

#include <memory>

class PhysicsWorld;

// For benchmarks: the bodies and colliders of a world, as they stand, copied into a Bullet world
// with nothing of ours around it (no pose sync, no contact events), sharing their shapes; a
// kinematic body that stands still starts asleep, as Bullet would have let it fall. Each
// Step is one plain Bullet step; the copy must not outlive the world's colliders.
class BareBulletWorld {
public:
    explicit BareBulletWorld(PhysicsWorld& source);
    ~BareBulletWorld();
    BareBulletWorld(const BareBulletWorld&) = delete;
    BareBulletWorld& operator=(const BareBulletWorld&) = delete;

    void Step(float seconds);
    int objectCount() const;
    // The collider pairs that Bullet's broadphase holds, and how many of them touch.
    int pairCount() const;
    int touchingCount() const;
    // Bodies that move under the solver (dynamic) and of them the ones awake.
    int dynamicCount() const;
    int awakeDynamicCount() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};
