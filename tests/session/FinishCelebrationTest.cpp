/*
 * Runs whole races in a test scene and checks what follows a finish: one confetti burst over the
 * player, and a camera swing that borrows the follow target and then returns it. FinishRace starts
 * each case, frames are then stepped by hand, and the results are read from the scene, the log and
 * the static fields of CameraManager. Those statics are shared state, so the camera tests save the
 * target before the finish in order to compare with it later.
 */
#include <gtest/gtest.h>

#include "platform/particles/ParticleSystem.h"
#include "pooling/ObjectPooler_Old.h"
#include "racers/PlayerBehaviour.h"
#include "session/CameraManager.h"
#include "session/FinishCelebration.h"
#include "tests/support/GameScene.h"

namespace {
// The confetti bursts shown: active instances of the pooled effect.
int ConfettiShown(GameScene& s) {
    int shown = 0;
    for (ParticleSystem* system : s.scene().FindObjectsOfType<ParticleSystem>())
        if (system->gameObject()->name().starts_with("ConfettiParticle")) ++shown;
    return shown;
}

// Dereferences the static target without a check, so call it only while the follow has one. During
// the swing the target is null, which is why the swing test measures from its saved anchor
// instead.
glm::vec3 CameraFromTarget() {
    return CameraManager::_cam->transform().position() - CameraManager::_target->transform().position();
}

TEST(FinishCelebrationTest, ConfettiBurstsOncePerFinishOverThePlayer) {
    GameScene s{GameScene::kReadyMadeScene};
    s.StartRace();
    EXPECT_EQ(ConfettiShown(s), 0);

    PlayerBehaviour::Instance()->FinishRace(1);
    s.Frame();
    ASSERT_EQ(ConfettiShown(s), 1);
    ParticleSystem* burst = nullptr;
    // The assertion above has settled that exactly one burst is active, so this loop cannot leave
    // burst null or pick between two.
    for (ParticleSystem* system : s.scene().FindObjectsOfType<ParticleSystem>())
        if (system->gameObject()->name().starts_with("ConfettiParticle")) burst = system;
    EXPECT_GT(burst->particleCount(), 50);
    glm::vec3 over = burst->transform().position() - PlayerBehaviour::Instance()->transform().position();
    EXPECT_GT(over.y, 1.0f) << "above the racer's head";
    glm::vec4 first = burst->particles().front().color;
    EXPECT_TRUE(std::any_of(burst->particles().begin(), burst->particles().end(), [&](const Particle& p) {
        return p.color != first;
    })) << "of many colours";

    // A second report of the same win (the test buttons, a finish volume) bursts nothing more.
    s.game().WinGame();
    // WinGame and a direct Celebrate are both tried after the finish, so the once-only rule must
    // hold on either path.
    FinishCelebration::Instance()->Celebrate();
    s.Frame();
    EXPECT_EQ(ConfettiShown(s), 1);

    s.RunFor(3);
    s.game().WinToBeforeFunction();
    s.RunUntilStartable();
    EXPECT_EQ(ConfettiShown(s), 0) << "the transition puts the effects away";
    s.game().BeforeGameStartButton();
    s.RunFor(3);
    PlayerBehaviour::Instance()->FinishRace(2);
    s.Frame();
    EXPECT_EQ(ConfettiShown(s), 1) << "the next level's finish bursts again";
}

TEST(FinishCelebrationTest, CameraSwingsRoundTheRacerAndHandsBackToTheFollow) {
    GameScene s;  // the main scene: its level sets the camera on the player
    s.StartRace();
    Ref<GameObject> anchor = CameraManager::_target;
    ASSERT_TRUE(anchor);
    glm::vec3 following = CameraFromTarget();
    glm::quat facing = CameraManager::_cam->transform().rotation();

    PlayerBehaviour::Instance()->FinishRace(1);
    Ref<FinishCelebration> celebration = FinishCelebration::Instance();
    s.RunFor(0.7);
    EXPECT_TRUE(celebration->cameraMoving());
    EXPECT_FALSE(CameraManager::_target) << "the follow waits while the camera swings";
    glm::vec3 away = CameraManager::_cam->transform().position() - anchor->transform().position();
    EXPECT_GT(glm::distance(away, following), 2.0f) << "half way the camera has swung and backed off";

    s.RunFor(0.8);
    EXPECT_FALSE(celebration->cameraMoving());
    EXPECT_EQ(CameraManager::_target, anchor) << "the follow has its target back";
    s.Frame();
    EXPECT_LT(glm::distance(CameraFromTarget(), following), 1e-3f) << "and the camera is where it follows";
    // A quaternion and its negative are the same rotation, so the absolute dot product is
    // compared: near 1 means the same facing whichever sign came back.
    EXPECT_GT(std::abs(glm::dot(CameraManager::_cam->transform().rotation(), facing)), 0.9999f);
}

TEST(FinishCelebrationTest, ALevelBuiltDuringTheSwingKeepsItsOwnTarget) {
    GameScene s{GameScene::kReadyMadeScene};
    s.StartRace();
    PlayerBehaviour::Instance()->FinishRace(1);
    s.RunFor(0.3);
    // Retargets 0.3 s into the swing, while it is still under way at 0.7 s in the test above. The
    // end of the swing must then leave this newer target alone and not put back the one it took.
    GameObject* other = s.scene().CreateObject("NextPlayersAnchor");
    CameraManager::Instance()->SetTarget(other, nullptr);
    s.RunFor(2);
    EXPECT_FALSE(FinishCelebration::Instance()->cameraMoving());
    EXPECT_EQ(CameraManager::_target.get(), other);
}

TEST(FinishCelebrationTest, APoolerWithoutConfettiStillWins) {
    GameScene s{GameScene::kReadyMadeScene};
    Ref<ObjectPooler_Old> pooler = ObjectPooler_Old::I();
    // The confetti entry leaves Pools before Start runs, so Start works from a list without that
    // type. The win must still count and show its panel, with the lack only logged.
    std::erase_if(pooler->Pools, [](const ObjectPooler_Old::Pool_Old& p) {
        return p.typeOld == ObjectType_Old::ConfettiParticle;
    });
    pooler->Start();
    s.StartRace();
    PlayerBehaviour::Instance()->FinishRace(1);
    EXPECT_EQ(LevelManager::LevelCount, 1);
    EXPECT_TRUE(s.log().Contains("error: FinishCelebration: no confetti"));
    s.RunUntil([&] { return s.ui()._winUI->activeSelf(); }, 5.0);
    EXPECT_TRUE(s.ui()._winUI->activeSelf());
}
}  // namespace
