#pragma once

#include "core/Singleton.h"

// The ring pools of particle effects. The rings are filled by the effects work; ResetPooler
// already brings every pooled instance home.
class ObjectPooler_Old : public Singleton<ObjectPooler_Old> {
public:
    void ResetPooler();
    int resetCount() const { return resetCount_; }

private:
    int resetCount_ = 0;
};
