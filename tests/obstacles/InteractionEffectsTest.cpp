/*
 * Checks which particle and which sound a tool's contact produces, depending on the tool, the
 * racer's tag and the surface's tag. Each test builds a tool rig, runs a frame, and calls the
 * effect methods with hand-made contact reports or water colliders. Results are read from two
 * records: the probes' static list of spawned instances and the warnings left by sound requests.
 * Both accumulate, so a test that reuses the scene has to clear them between cases. The last two
 * tests cover the time lock on pickaxe contacts.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <optional>
#include <string>

#include "obstacles/InteractionEffects.h"
#include "platform/physics/Collision.h"
#include "tests/obstacles/ObstacleFixture.h"

namespace {

// Adds the two kinds of input the effect methods take: a full contact report, and a bare collider
// for water entries, which carry no contact point.
class InteractionEffectsTest : public ObstacleWorld {
protected:
    // A contact report of a tool with a surface of the given tag, struck at `point`.
    Collision Strike(const ToolRig& rig, const std::string& surfaceTag, glm::vec3 point) {
        // The surface is never moved to the struck point; the point exists only in the report, so
        // a particle found there must have taken its position from the report.
        GameObject* surface = scene().CreateObject("Surface");
        surface->SetTag(surfaceTag);
        auto* box = surface->AddComponent<BoxCollider>();
        // The tool's collider comes first and the struck surface second. Swapping them would
        // present the surface as the tool.
        return Collision(rig.collider, box, glm::vec3(0.0f),
                         {ContactPoint{point, glm::vec3(0, 1, 0), -0.01f}});
    }
    Collider& Surface(const std::string& tag) {
        GameObject* surface = scene().CreateObject("Volume");
        surface->SetTag(tag);
        return *surface->AddComponent<BoxCollider>();
    }
};

// Which particle and which sound each tool's contact gives, by racer and surface.
TEST_F(InteractionEffectsTest, EachToolGivesItsParticleOnGroundAndItsSoundForThePlayerOnly) {
    using Spawn = void (InteractionEffects::*)(Collision&);
    // An empty optional means that nothing of that kind may appear, not that the case is
    // unchecked.
    struct Case {
        const char* what;
        Spawn spawn;
        const char* racer;
        const char* surface;
        std::optional<std::string> particle;
        std::optional<Sounds> sound;
    };
    // The rows differ in one respect at a time where possible. For example, the axe on ground
    // gives AxeParticle and Axe_Default for the player, but only AxeParticle for a bot.
    const Case cases[] = {
        {"shoe on ground", &InteractionEffects::ShoeEffectSpawn, "Player", "ground", "ShoeParticle",
         Sounds::ShoeGround},
        {"shoe on a log", &InteractionEffects::ShoeEffectSpawn, "Player", "log", std::nullopt, std::nullopt},
        {"shoe on water", &InteractionEffects::ShoeEffectSpawn, "Player", "Water", std::nullopt,
         std::nullopt},
        {"axe on a log", &InteractionEffects::AxeEffectSpawn, "Player", "log", std::nullopt,
         Sounds::Axe_Wood},
        {"axe on ground", &InteractionEffects::AxeEffectSpawn, "Player", "ground", "AxeParticle",
         Sounds::Axe_Default},
        {"axe on a wall", &InteractionEffects::AxeEffectSpawn, "Player", "wall", std::nullopt,
         Sounds::Axe_Default},
        {"bot's axe on ground", &InteractionEffects::AxeEffectSpawn, "enemy", "ground", "AxeParticle",
         std::nullopt},
        {"pickaxe on ground", &InteractionEffects::PickAxeEffectSpawn, "Player", "ground", "PicaxeParticle",
         Sounds::Pickaxe},
        {"hammer on ground", &InteractionEffects::HammerEffectSpawn, "Player", "ground", "HammerParticle",
         Sounds::HammerDefault},
        {"hammer on a wall", &InteractionEffects::HammerEffectSpawn, "Player", "wall", std::nullopt,
         Sounds::HammerDefault},
        {"bot's hammer on ground", &InteractionEffects::HammerEffectSpawn, "enemy", "ground",
         "HammerParticle", std::nullopt},
        {"oar on ground", &InteractionEffects::OarEffectSpawn, "Player", "ground", "OarGroundParticle",
         Sounds::OarGround},
        {"oar on water (a contact)", &InteractionEffects::OarEffectSpawn, "Player", "Water", std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig for each case, so no state of the effects component carries over from the
        // case before.
        ToolRig rig = MakeTool(c.racer, "tool");
        test.Frame();
        // The probe list is static and earlier cases share this scene, so it is emptied after the
        // set-up frame and just before the strike.
        EffectProbe::log.clear();
        test.log().Clear();
        glm::vec3 point(1.0f, 0.02f, 7.0f);
        // A named object is needed, since the spawn methods take a non-const reference and cannot
        // bind to a temporary.
        Collision report = Strike(rig, c.surface, point);
        (rig.effects->*c.spawn)(report);
        if (c.particle) {
            std::vector<EffectProbe::Spawn> spawns = Spawns(*c.particle);
            ASSERT_EQ(spawns.size(), 1u);
            // Together with the check above, this rules out a second particle of another kind.
            EXPECT_EQ(EffectProbe::log.size(), 1u);
            EXPECT_NEAR(glm::distance(spawns[0].instance->transform().position(), point), 0.0f, 1e-5f);
        } else {
            EXPECT_TRUE(EffectProbe::log.empty());
        }
        // The total over all keys comes first, then the exact key, so a wrong extra sound fails
        // even when the right one was requested.
        EXPECT_EQ(AllPlays(), c.sound ? 1 : 0);
        if (c.sound) {
            EXPECT_EQ(Plays(*c.sound), 1);
        }
        // An empty optional compares unequal to any sound, so silent cases expect 0 here as well.
        EXPECT_EQ(test.log().Count("info: asd"), c.sound == Sounds::Axe_Wood ? 1 : 0);
        EXPECT_FALSE(test.log().Contains("error: "));
    }
}

TEST_F(InteractionEffectsTest, SplashesShowAtTheRelayOnlyWhenTheEnteredColliderIsWater) {
    ToolRig player = MakeTool("Player", "oar");
    ToolRig bot = MakeTool("enemy", "shoe");
    test.Frame();
    // Moved away from its starting place, so a splash that ignored the relay's position would miss
    // the expected point.
    player.tool->transform().SetPosition({2, 0.3f, 9});

    // Ground goes first, while both records are still empty, so the checks can demand that nothing
    // at all happened.
    player.effects->OarEffectSpawnWater(Surface("ground"), *player.tool);
    bot.effects->OtherEffectSpawnWater(Surface("ground"), *bot.tool);
    EXPECT_TRUE(EffectProbe::log.empty());
    EXPECT_EQ(AllPlays(), 0);

    player.effects->OarEffectSpawnWater(Surface("Water"), *player.tool);
    ASSERT_EQ(Spawns("OarSplashParticle").size(), 1u);
    EXPECT_NEAR(
        glm::distance(Spawns("OarSplashParticle")[0].instance->transform().position(), glm::vec3(2, 0.3f, 9)),
        0.0f, 1e-5f);
    EXPECT_EQ(Plays(Sounds::OarWater), 1);

    bot.effects->OtherEffectSpawnWater(Surface("Water"), *bot.tool);
    // The bot's splash must be visible even though the next check requires it to be silent.
    EXPECT_EQ(Spawns("OtherSplashParticle").size(), 1u);
    EXPECT_EQ(Plays(Sounds::WaterSplash), 0) << "a bot's splash is silent";
}

TEST_F(InteractionEffectsTest, PickaxeContactsWithinHalfASecondOfAnAcceptedOneAreIgnored) {
    ToolRig rig = MakeTool("Player", "pickaxe");
    test.Frame();
    // The same report is reused for every strike, so only the elapsed time can decide whether one
    // is accepted.
    Collision report = Strike(rig, "ground", glm::vec3(0.0f));
    auto strike = [&] { rig.effects->PickAxeEffectSpawn(report); };

    strike();
    EXPECT_TRUE(rig.effects->pickaxeEffectLock);
    test.RunFor(0.2);
    // Strikes at 0.2 s and 0.4 s fall inside the half second opened by the first and must leave
    // the counts at 1.
    strike();
    test.RunFor(0.2);
    strike();
    EXPECT_EQ(Spawns("PicaxeParticle").size(), 1u);
    EXPECT_EQ(Plays(Sounds::Pickaxe), 1);
    // Brings the time to 0.6 s after the accepted strike. Had the ignored strike at 0.4 s
    // restarted the lock, it would last until 0.9 s and this one would be refused too.
    test.RunFor(0.2);
    strike();
    EXPECT_EQ(Spawns("PicaxeParticle").size(), 2u);
    EXPECT_EQ(Plays(Sounds::Pickaxe), 2);

    // Other tools are never held back.
    for (int i = 0; i < 3; ++i) rig.effects->HammerEffectSpawn(report);
    EXPECT_EQ(Spawns("HammerParticle").size(), 3u);
}

TEST_F(InteractionEffectsTest, AStoppedLockRoutineDoesNotLeaveThePickaxeLocked) {
    ToolRig rig = MakeTool("Player", "pickaxe");
    test.Frame();
    Collision report = Strike(rig, "ground", glm::vec3(0.0f));
    rig.effects->PickAxeEffectSpawn(report);
    // Switching the root off stops the routine that would have released the lock; if the flag
    // stayed set, nothing would clear it afterwards.
    rig.root->SetActive(false);
    rig.root->SetActive(true);
    // A single frame is a sixtieth of a second, far below the half second, so the second strike
    // cannot be accepted through elapsed time.
    test.Frame();
    rig.effects->PickAxeEffectSpawn(report);
    EXPECT_EQ(Spawns("PicaxeParticle").size(), 2u);
}

}  // namespace
