#include "pooling/ObjectPooler_Old.h"

void ObjectPooler_Old::ResetPooler() {
    // Every instance is a child of the pooler: return them home, inactive.
    for (size_t i = 0; i < gameObject()->childCount(); ++i) {
        GameObject* instance = gameObject()->child(i);
        instance->SetActive(false);
    }
    ++resetCount_;
}
