/*
 * Draws one index at start and activates that object while deactivating the rest; an empty list
 * does nothing.
 */
#include "obstacles/RandomActivator.h"

#include "platform/core/Random.h"

void RandomActivator::Start() {
    if (randomizedChildObjects.empty()) return;
    int chosen = Random::Range(0, static_cast<int>(randomizedChildObjects.size()));
    for (size_t i = 0; i < randomizedChildObjects.size(); ++i)
        randomizedChildObjects[i]->SetActive(static_cast<int>(i) == chosen);
}
