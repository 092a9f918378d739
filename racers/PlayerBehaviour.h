#pragma once

#include "core/Singleton.h"
#include "racers/CharacterBehaviour.h"

// The player's racer: adds the coins awarded for the level.
class PlayerBehaviour : public CharacterBehaviour {
public:
    static Ref<PlayerBehaviour> Instance() { return FindInstance(_instance); }

    int CoinsGained = 0;

    void FinishRace(int finPlace) override;

    void Fields(FieldVisitor& visit) override {
        CharacterBehaviour::Fields(visit);
        visit("CoinsGained", CoinsGained);
    }

private:
    static inline Ref<PlayerBehaviour> _instance;
};
