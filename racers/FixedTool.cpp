#include "racers/FixedTool.h"

#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tweens.h"
#include "racers/EnemyBehaviour.h"
#include "session/GameManager.h"

void FixedTool::CallFixedTool(Collider& other) {
    if (!other.GetComponent<EnemyBehaviour>() || !isDelayDone || !GameManager::CanPlay) return;
    GivenDelayTime = Random::Range(minFixedToolDelay, maxFixedToolDelay);
    isDelayDone = false;
    Ref<FixedTool> self = this;
    Ref<GameObject> bot = other.gameObject();
    int entry = other.GetComponent<EnemyBehaviour>()->EnterVolume();
    Tweens::DelayedCall(GivenDelayTime, [self, bot, entry] {
        if (!self) return;  // the volume went with its level
        // The cooldown is set going first so that the volume reopens whatever the forcing does.
        Tweens::DelayedCall(self->CooldownTime, [self] {
            if (self) self->isDelayDone = true;
        });
        EnemyBehaviour* enemy = bot ? bot->GetComponent<EnemyBehaviour>() : nullptr;
        if (enemy && enemy->TakeVolumeTurn(entry)) enemy->startFixedTool(self->fixedToolİndex, self->time);
    });
}
