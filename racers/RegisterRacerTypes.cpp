/*
 * Fills the type registry with the racer, tool, speed and time components and the methods that can
 * be bound by name. The racer classes go through one template that adds their shared methods; the
 * others are registered directly. The strings are what data refers to, so they must match it
 * letter for letter.
 */
#include "racers/RegisterRacerTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "racers/ChangeYFollow.h"
#include "racers/CharacterBehaviour.h"
#include "racers/EnemyBehaviour.h"
#include "racers/FixedTool.h"
#include "racers/PlayerBehaviour.h"
#include "racers/RacerPose.h"
#include "racers/SpeedBoost.h"
#include "racers/SpeedBosst2.h"
#include "racers/SpeedBosstTrigger.h"
#include "racers/SwitchToolController.h"
#include "racers/TimeSwitch.h"
#include "racers/ToolBox.h"
#include "racers/ToolBoxManager.h"
#include "racers/ToolSpeedBoost.h"
#include "racers/ToolSwitch.h"
#include "racers/TrambolinScript.h"

namespace {
// Binds the three methods the racer classes have in common. T must offer all three, itself or by
// inheritance, or the instantiation does not compile.
template <class T>
TypeBuilder<T> RegisterRacer(TypeRegistry& types, const char* name) {
    TypeBuilder<T> builder = types.Register<T>(name);
    builder.Method("ChangeCanPlay", &T::ChangeCanPlay)
        .Method("FinishRace", &T::FinishRace)
        .Method("ActivateDeactivateTools", &T::ActivateDeactivateTools);
    // Handing the builder back lets a caller chain methods of its own, as EnemyBehaviour does with
    // startFixedTool.
    return builder;
}
}  // namespace

void RegisterRacerTypes() {
    TypeRegistry& types = TypeRegistry::Get();

    // The shared methods are bound again for each racer class, through that class's own member
    // names, not once for the base.
    RegisterRacer<CharacterBehaviour>(types, "CharacterBehaviour");
    RegisterRacer<PlayerBehaviour>(types, "PlayerBehaviour");
    RegisterRacer<EnemyBehaviour>(types, "EnemyBehaviour")
        .Method("startFixedTool", &EnemyBehaviour::startFixedTool);
    types.Register<FixedTool>("FixedTool");

    // The odd spelling "Toolswitch" is part of the binding name; changing the string would break
    // data that uses it, even if the C++ method were renamed too.
    types.Register<ToolSwitch>("ToolSwitch")
        .Method("Toolswitch", &ToolSwitch::Toolswitch)
        .Method("ActivateDeactivateForwardForce", &ToolSwitch::ActivateDeactivateForwardForce);
    types.Register<SwitchToolController>("SwitchToolController")
        .Method("SwitchTools", &SwitchToolController::SwitchTools)
        .Method("SwitchButtonClickedAt", &SwitchToolController::SwitchButtonClickedAt)
        .Method("SwitchPlayerTool", &SwitchToolController::SwitchPlayerTool);
    // Types registered without Method calls can be named in data but get no bindable methods here.
    types.Register<ToolBox>("ToolBox");
    types.Register<ToolBoxManager>("ToolBoxManager");

    types.Register<ToolSpeedBoost>("ToolSpeedBoost");
    types.Register<SpeedBoost>("SpeedBoost").Method("TrambolineJump", &SpeedBoost::TrambolineJump);
    types.Register<SpeedBosstTrigger>("SpeedBosstTrigger");
    types.Register<TrambolinScript>("TrambolinScript");
    types.Register<RacerPose>("RacerPose");
    types.Register<SpeedBosst2>("SpeedBosst2");
    // Bound in a contact relay's trigger enter and exit lists, which pass the collider.
    types.Register<ChangeYFollow>("ChangeYFollow")
        .Method("changeYFollow", &ChangeYFollow::changeYFollow)
        .Method("changeYFollowBack", &ChangeYFollow::changeYFollowBack);
    types.Register<TimeSwitch>("TimeSwitch")
        .Method("ChangeTarget", &TimeSwitch::ChangeTarget)
        .Method("Change", &TimeSwitch::Change);
}
