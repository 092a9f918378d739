#pragma once

#include "platform/app/GameRunner.h"

class LevelScript;
class Scene;
class StateHash;

// The game's part of `sidelane --state-hash`. At every level end (the first frame of a level
// instance, after its racers were released, in which the race is won or the fail panel is up)
// and once more when the run ends, it folds into the hash the level count, every racer's world
// pose and the velocity of its main body (in scene order), and every stored value (by key, with
// its exact bits). Two runs with the same seed, input and fps print the same hash; anything that
// changes the race changes it.
class RunStateHash {
public:
    static void Fold(Scene& scene, StateHash& hash);
    // The runner's watch for a run.
    static GameRunner::StateWatchStep ForRun();
};
