/*
 * Runs the shipped player and bot templates for one simulated second on a strip of ground, then
 * checks the traces their feet leave: dust spawns for both racers, footstep sounds for the player
 * alone. The fixture sets the resource root before any template is loaded and has the ground in
 * place before the racers are instantiated.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/resources/Resources.h"
#include "racers/CharacterBehaviour.h"
#include "session/GameControl.h"
#include "session/GameManager.h"
#include "tests/obstacles/ObstacleFixture.h"

namespace {

class RacerRelayTest : public ObstacleWorld {
protected:
    void SetUp() override {
        ObstacleWorld::SetUp();
        Resources::SetRoot(SIDELANE_SOURCE_DIR "/Resources");
        // This static outlives the fixture, so it is reset here and again in TearDown to keep one
        // test's state out of the next.
        GameManager::CanPlay = false;
        scene().CreateObject("Tuning")->AddComponent<GameControl>();
        // Centre y -0.5 with height 1 puts the top at y = 0, the height the dust is checked
        // against. Length 100 around z = 40 covers -10 to 90, room for both starts.
        GameObject* ground = scene().CreateObject("Ground");
        ground->SetTag("ground");
        ground->transform().SetPosition({0, -0.5f, 40});
        ground->AddComponent<BoxCollider>()->SetSize({4, 1, 100});
        test.Frame();
    }
    void TearDown() override {
        GameManager::CanPlay = false;
        ObstacleWorld::TearDown();
    }
};

// The shipped templates: the shoe soles' relays report their strokes on the ground to the
// racer's effects, which puts dust where the foot came down and, for the player, a footstep.
TEST_F(RacerRelayTest, TheShoesOfTheRealRacersSpawnDustOnTheGroundAsTheyRun) {
    GameObject* player = Instantiate(Resources::LoadTemplate("Racers/Player"), glm::vec3(0, 0.75f, 0));
    GameObject* bot = Instantiate(Resources::LoadTemplate("Racers/Bot"), glm::vec3(0, 0.75f, 40));
    test.RunFor(1.0);
    EXPECT_GT(player->transform().position().z, 5.0f) << "the player runs on its shoes";

    std::vector<EffectProbe::Spawn> dust = Spawns("ShoeParticle");
    ASSERT_GE(dust.size(), 4u) << "a stroke every 0.18 s for both racers";
    for (const EffectProbe::Spawn& s : dust) EXPECT_NEAR(s.instance->transform().position().y, 0.0f, 0.1f);
    EXPECT_GE(Plays(Sounds::ShoeGround), 2) << "the player's footsteps";
    EXPECT_LT(Plays(Sounds::ShoeGround), static_cast<int>(dust.size())) << "the bot's are silent";
    EXPECT_FALSE(test.log().Contains("error: ")) << test.log().lines().back();
    (void)bot;
}

}  // namespace
