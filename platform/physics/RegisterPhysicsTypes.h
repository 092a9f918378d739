#pragma once

// Registers the physics component types under the names scene data uses ("Rigidbody",
// "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider") with the methods that scene
// data and the input script may call. Call once at start-up; calling again is harmless.
void RegisterPhysicsTypes();
