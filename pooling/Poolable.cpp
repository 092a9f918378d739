/*
 * Switches a pooled instance on for a spawn and, on return, hands it to its pool before switching
 * it off and clearing its transform.
 */
#include "pooling/Poolable.h"

#include <utility>

#include "pooling/Pool.h"

void Poolable::Initialize(std::shared_ptr<Pool> _poolToReturn) {
    poolToReturn = std::move(_poolToReturn);
    isPooled_ = true;
    gameObject()->SetActive(false);
}

void Poolable::OnSpawn() {
    gameObject()->SetActive(true);
}

void Poolable::ReturnToPool() {
    // Null until Initialize has run.
    if (!poolToReturn) return;
    // The pool may drop its last other owner while it takes us back.
    std::shared_ptr<Pool> pool = poolToReturn;
    pool->ReturnInstance(*this);
    ResetPoolable();
}

void Poolable::ResetPoolable() {
    gameObject()->SetActive(false);
    transform().SetLocalPosition(glm::vec3(0.0f));
    // The identity rotation: glm takes w first.
    transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    transform().SetLocalScale(glm::vec3(1.0f));
}
