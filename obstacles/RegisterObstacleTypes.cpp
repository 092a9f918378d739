/*
 * Fills the TypeRegistry with the obstacle component types. Each type gets a string name, and some
 * also get named methods that event lists can call. The strings are literals apart from the C++
 * names, so renaming a class leaves its data name as it was, while changing a string cuts off data
 * that still uses the old one.
 */
#include "obstacles/RegisterObstacleTypes.h"

#include "obstacles/Collectable.h"
#include "obstacles/CollectableManager.h"
#include "obstacles/CollisionEventsSender.h"
#include "obstacles/Fail.h"
#include "obstacles/InteractionEffects.h"
#include "obstacles/LevelEndPart.h"
#include "obstacles/LinearObstacle.h"
#include "obstacles/LogInteractions.h"
#include "obstacles/LogTrigger.h"
#include "obstacles/MovingLogInteractions.h"
#include "obstacles/ParticleController.h"
#include "obstacles/PineappleInteractions.h"
#include "obstacles/RandomActivator.h"
#include "obstacles/RotatingObject.h"
#include "obstacles/TriggerWinOrLose.h"
#include "obstacles/WallInteractions.h"
#include "obstacles/WaterInteractions.h"
#include "obstacles/WinLevel.h"
#include "platform/core/TypeRegistry.h"

void RegisterObstacleTypes() {
    TypeRegistry& types = TypeRegistry::Get();
    types.Register<LogInteractions>("LogInteractions");
    types.Register<MovingLogInteractions>("MovingLogInteractions");
    types.Register<PineappleInteractions>("PineappleInteractions");
    // The wall's own OnTriggerEnter is not listed, since it is a component callback; these three
    // are called through another object's relay and need names.
    types.Register<WallInteractions>("WallInteractions")
        .Method("AxeForwardActivatorTriggerEnter", &WallInteractions::AxeForwardActivatorTriggerEnter)
        .Method("AxeForwardActivatorTriggerStay", &WallInteractions::AxeForwardActivatorTriggerStay)
        .Method("AxeForwardActivatorTriggerExit", &WallInteractions::AxeForwardActivatorTriggerExit);
    types.Register<LogTrigger>("LogTrigger");
    types.Register<WaterInteractions>("WaterInteractions");
    // Move takes no argument, so an event that calls it starts a leg from wherever the body is at
    // that moment.
    types.Register<LinearObstacle>("LinearObstacle").Method("Move", &LinearObstacle::Move);
    types.Register<RotatingObject>("RotatingObject").Method("Rotate", &RotatingObject::Rotate);
    types.Register<RandomActivator>("RandomActivator");
    types.Register<ParticleController>("ParticleController");
    types.Register<CollisionEventsSender>("CollisionEventsSender");
    types.Register<Collectable>("Collectable").Method("CoinEffectSpawn", &Collectable::CoinEffectSpawn);
    types.Register<CollectableManager>("CollectableManager").Method("Collect", &CollectableManager::Collect);
    types.Register<Fail>("Fail");
    types.Register<WinLevel>("WinLevel");
    types.Register<TriggerWinOrLose>("TriggerWinOrLose");
    // LevelEndPart has no trigger callback of its own: a racer is entered as finished when an
    // event list calls this method.
    types.Register<LevelEndPart>("LevelEndPart").Method("CharFinishedGame", &LevelEndPart::CharFinishedGame);
    // The signatures differ: the first five take a Collision, the two water methods a Collider and
    // the relay object, so they suit different relay events.
    types.Register<InteractionEffects>("InteractionEffects")
        .Method("ShoeEffectSpawn", &InteractionEffects::ShoeEffectSpawn)
        .Method("AxeEffectSpawn", &InteractionEffects::AxeEffectSpawn)
        .Method("PickAxeEffectSpawn", &InteractionEffects::PickAxeEffectSpawn)
        .Method("HammerEffectSpawn", &InteractionEffects::HammerEffectSpawn)
        .Method("OarEffectSpawn", &InteractionEffects::OarEffectSpawn)
        .Method("OarEffectSpawnWater", &InteractionEffects::OarEffectSpawnWater)
        .Method("OtherEffectSpawnWater", &InteractionEffects::OtherEffectSpawnWater);
}
