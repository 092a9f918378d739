/*
 * Checks how logs, walls and a log trigger react to tools and racers, by calling their trigger
 * handlers directly instead of steering colliders into them. Pieces start out kinematic, which is
 * how they are held frozen, and a break frees them; a push shows up in their velocity only after
 * the next frame has run the physics. Recorded spawns and sounds add up over a test, so the
 * expected counts are totals and not the result of the last call. Whether the tool belongs to the
 * player or to a bot decides about sounds, and for walls also about the broken flag.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "core/ToolIndex.h"
#include "obstacles/LogInteractions.h"
#include "obstacles/LogTrigger.h"
#include "obstacles/MovingLogInteractions.h"
#include "obstacles/PineappleInteractions.h"
#include "obstacles/WallInteractions.h"
#include "racers/ToolSwitch.h"
#include "tests/obstacles/ObstacleFixture.h"

namespace {

class BreakableObstaclesTest : public ObstacleWorld {
protected:
    // A log of three frozen pieces with its own trigger volume, inside a section.
    template <class L>
    L* MakeLog(glm::vec3 position = {0, 1, 20}) {
        GameObject* section = scene().CreateObject("Section");
        GameObject* object = scene().CreateObject("Log", section);
        // The object stays inactive while it is put together, so the volume, the log and its
        // pieces are all in place when it is activated.
        object->SetActive(false);
        object->transform().SetPosition(position);
        auto* volume = object->AddComponent<BoxCollider>();
        volume->SetTrigger(true);
        auto* log = object->AddComponent<L>();
        for (float x : {-0.6f, 0.0f, 0.6f}) log->_parts.emplace_back(MakePiece(object, {x, 0, 0}));
        object->SetActive(true);
        // Gives the newly activated log one frame before a test touches it.
        test.Frame();
        return log;
    }
    // A piece counts as free once its body is no longer kinematic. One frozen piece is enough for
    // false.
    static bool AllFree(const BreakableLog& log) {
        for (const Ref<Rigidbody>& part : log._parts)
            if (part->isKinematic()) return false;
        return true;
    }
    // Measured on the first piece, which sits 0.6 left of the centre and so has a clear direction
    // to fly in.
    static float PieceSpeed(const BreakableLog& log) { return glm::length(log._parts[0]->velocity()); }
};

TEST_F(BreakableObstaclesTest, ABotsAxeSplitsALogSilentlyAndThePlayersLaterAxeDoesNothing) {
    auto* log = MakeLog<LogInteractions>();
    ToolRig bot = MakeTool("enemy", "Axe");
    ToolRig player = MakeTool("Player", "Axe");
    test.Frame();

    log->OnTriggerEnter(*bot.collider);
    EXPECT_TRUE(log->isBroken);
    EXPECT_TRUE(AllFree(*log));
    ASSERT_EQ(Spawns("LogParticle").size(), 1u);
    // The particle has to appear at the log and not at the origin.
    glm::vec3 at = Spawns("LogParticle")[0].instance->transform().position();
    EXPECT_NEAR(glm::distance(at, glm::vec3(0, 1, 20)), 0.0f, 1e-4f);
    EXPECT_EQ(AllPlays(), 0);
    EXPECT_EQ(log->gameObject()->parent(), level->gameObject()) << "a split log lives on under the level";
    // Moving the log from its section to the level must keep its world position, or it would jump
    // at the moment it splits.
    EXPECT_NEAR(glm::distance(log->transform().position(), glm::vec3(0, 1, 20)), 0.0f, 1e-4f);

    // The bot's hit already set isBroken, so the player's axe finds nothing left to do and neither
    // particle nor sound is added.
    log->OnTriggerEnter(*player.collider);
    EXPECT_EQ(Spawns("LogParticle").size(), 1u);
    EXPECT_EQ(AllPlays(), 0);

    test.Frame();
    EXPECT_GT(PieceSpeed(*log), 0.0f) << "the freed pieces are blown apart";
    EXPECT_GT(log->_parts[0]->velocity().x * -1.0f, 0.0f)
        << "the left piece flies left, away from the centre";
}

// The three kinds of log, each entered twice by the player's axe.
TEST_F(BreakableObstaclesTest, EachKindOfLogSplitsAsItsKindSays) {
    struct Case {
        std::string kind;
        // A function and not a ready log, because each log must be made inside the loop, after the
        // records are cleared. It returns the common base type, so the loop treats all kinds
        // alike.
        std::function<BreakableLog*()> make;
        // Totals for two entries. A plain log ignores the second one, giving 1 and 1; a pineapple
        // reacts to both, giving 2 and 2; a moving log spawns particles twice but plays no wood
        // sound.
        size_t particles;
        int woodSounds;
        // Pieces are triggers until the split. Those of a moving log become solid, those of the
        // other kinds stay triggers.
        bool solidPieces;
        float ownMass;  // 0: the log has no body of its own
    };
    const Case cases[] = {
        {"LogInteractions", [&] { return MakeLog<LogInteractions>(); }, 1, 1, false, 0.0f},
        {"MovingLogInteractions",
         [&] {
             auto* log = MakeLog<MovingLogInteractions>();
             auto* body = log->gameObject()->AddComponent<Rigidbody>();
             // The body's mass is not set here, so the 0.08 checked later does not come from the
             // test.
             body->SetKinematic(true);
             return log;
         },
         2, 0, true, 0.08f},
        {"PineappleInteractions", [&] { return MakeLog<PineappleInteractions>(); }, 2, 2, false, 0.0f},
    };
    ToolRig player = MakeTool("Player", "Axe");
    test.Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // All kinds share one fixture, so without this the counts of one case would run into the
        // next.
        EffectProbe::log.clear();
        test.log().Clear();
        BreakableLog* log = c.make();
        log->OnTriggerEnter(*player.collider);
        log->OnTriggerEnter(*player.collider);
        EXPECT_EQ(Spawns("LogParticle").size(), c.particles);
        EXPECT_EQ(Plays(Sounds::Axe_Wood), c.woodSounds);
        EXPECT_TRUE(AllFree(*log));
        EXPECT_EQ(log->gameObject()->parent(), level->gameObject());
        for (const Ref<Rigidbody>& part : log->_parts)
            EXPECT_EQ(part->GetComponent<BoxCollider>()->isTrigger(), !c.solidPieces);
        if (c.ownMass > 0.0f) {
            EXPECT_FLOAT_EQ(log->GetComponent<Rigidbody>()->mass(), c.ownMass);
        }
        EXPECT_FALSE(test.log().Contains("error: "));
    }
}

TEST_F(BreakableObstaclesTest, AnAxeStayingInASplitLogKeepsPushingThePieces) {
    auto* log = MakeLog<LogInteractions>();
    ToolRig axe = MakeTool("enemy", "Axe");
    test.Frame();
    log->OnTriggerEnter(*axe.collider);
    test.Frame();
    float afterSplit = PieceSpeed(*log);
    // No frame runs between the calls, so the twenty pushes gather up and act together in the next
    // step. That is why the speed must grow more than fivefold over that of the split alone.
    for (int step = 0; step < 20; ++step) log->OnTriggerStay(*axe.collider);
    test.Frame();
    EXPECT_GT(PieceSpeed(*log), afterSplit * 5.0f);
    EXPECT_EQ(Spawns("LogParticle").size(), 1u) << "staying spawns nothing";
    EXPECT_EQ(AllPlays(), 0);
}

TEST_F(BreakableObstaclesTest, AHammerBouncesALogOnceEveryPointEightSecondsAndNeverABrokenOne) {
    auto* log = MakeLog<LogInteractions>();
    ToolRig hammer = MakeTool("Player", "hammer");
    test.Frame();
    glm::vec3 start = log->StartScale;
    ASSERT_EQ(start, glm::vec3(1.0f));
    log->OnTriggerEnter(*hammer.collider);
    EXPECT_FALSE(log->canScale);
    test.RunFor(0.2);
    log->OnTriggerEnter(*hammer.collider);  // ignored: the bounce is running
    test.RunFor(0.2);
    // This is 0.4 s after the first hit, the middle of the 0.8 s bounce, where the scale peaks at
    // 1.15. Had the hit at 0.2 s started the bounce anew, the peak would come later.
    EXPECT_NEAR(log->transform().localScale().x, 1.15f, 0.01f);
    // Brings the time to 0.75 s, just before the end of the bounce; the next 0.1 s carries it past
    // 0.8 s.
    test.RunFor(0.35);
    EXPECT_FALSE(log->canScale);
    test.RunFor(0.1);
    EXPECT_TRUE(log->canScale);
    EXPECT_NEAR(log->transform().localScale().x, 1.0f, 1e-4f);

    log->OnTriggerEnter(*hammer.collider);
    EXPECT_FALSE(log->canScale) << "ready again after 0.8 s";
    // Lets the second bounce run out, so that canScale is true again before the broken log is
    // tested.
    test.RunFor(1.0);

    ToolRig axe = MakeTool("enemy", "Axe");
    test.Frame();
    log->OnTriggerEnter(*axe.collider);
    log->OnTriggerEnter(*hammer.collider);
    EXPECT_TRUE(log->canScale) << "a broken log does not bounce";

    auto* pineapple = MakeLog<PineappleInteractions>();
    pineapple->OnTriggerEnter(*axe.collider);
    pineapple->OnTriggerEnter(*hammer.collider);
    EXPECT_FALSE(pineapple->canScale) << "a split pineapple still bounces";
}

class WallTest : public BreakableObstaclesTest {
protected:
    // The climb tag goes on the parent section, not on the wall itself. The bricks are made as
    // children of the wall and not handed to it, so the wall has to find them by itself; they are
    // attached before the first frame runs.
    WallInteractions* MakeWall(bool climb) {
        GameObject* section = scene().CreateObject("Section");
        if (climb) section->SetTag("climb");
        GameObject* object = scene().CreateObject("Wall", section);
        object->AddComponent<BoxCollider>()->SetTrigger(true);
        auto* wall = object->AddComponent<WallInteractions>();
        for (float y : {0.5f, 1.5f}) bricks.push_back(MakePiece(object, {0, y, 0}));
        test.Frame();
        return wall;
    }
    // Each wall test makes one wall with two bricks, so 2 means intact and 0 means broken open.
    int Frozen() const {
        int frozen = 0;
        for (Rigidbody* b : bricks) frozen += b->isKinematic() ? 1 : 0;
        return frozen;
    }
    std::vector<Rigidbody*> bricks;
};

TEST_F(WallTest, AWallFirstHitByABotThenByThePlayerPlaysHammerWallOnceOnThePlayersHit) {
    WallInteractions* wall = MakeWall(false);
    ToolRig bot = MakeTool("enemy", "hammer");
    ToolRig player = MakeTool("Player", "hammer");
    ToolRig axe = MakeTool("Player", "Axe");
    test.Frame();

    wall->OnTriggerEnter(*axe.collider);
    EXPECT_EQ(Frozen(), 2) << "only a hammer breaks a wall";
    wall->OnTriggerEnter(*bot.collider);
    EXPECT_EQ(Frozen(), 0);
    // A bot's hammer frees the bricks but leaves the flag unset. That is what lets the player's
    // later hit still play the sound; the player's hit sets the flag, and a further one stays
    // silent.
    EXPECT_FALSE(wall->isBroken);
    EXPECT_EQ(Plays(Sounds::HammerWall), 0);
    wall->OnTriggerEnter(*player.collider);
    EXPECT_TRUE(wall->isBroken);
    wall->OnTriggerEnter(*player.collider);
    EXPECT_EQ(Plays(Sounds::HammerWall), 1);
}

TEST_F(WallTest, AWallUnderAClimbParentIgnoresHammers) {
    WallInteractions* wall = MakeWall(true);
    ToolRig player = MakeTool("Player", "hammer");
    test.Frame();
    wall->OnTriggerEnter(*player.collider);
    EXPECT_EQ(Frozen(), 2);
    EXPECT_FALSE(wall->isBroken);
    EXPECT_EQ(AllPlays(), 0);
}

// The owner is found six parents up; a tool elsewhere counts as a bot's: no sound, no broken flag.
TEST_F(WallTest, AToolWhoseOwnerCannotBeFoundCountsAsABots) {
    WallInteractions* wall = MakeWall(false);
    // With a depth of 5 the tool sits one parent short of the six that the search climbs, so no
    // owner is found although the rig is made for the player.
    ToolRig misplaced = MakeTool("Player", "hammer", 5);
    test.Frame();
    EXPECT_EQ(InteractionEffects::OfToolOwner(*misplaced.tool), nullptr);
    wall->OnTriggerEnter(*misplaced.collider);
    EXPECT_EQ(Frozen(), 0);
    EXPECT_FALSE(wall->isBroken);
    EXPECT_EQ(AllPlays(), 0);
    EXPECT_FALSE(test.log().Contains("error: "));
}

TEST_F(WallTest, TheForwardPushIsOnForThePickaxeOffForOtherToolsAndOffOnLeaving) {
    WallInteractions* wall = MakeWall(true);
    GameObject* racer = scene().CreateObject("Racer");
    // The racer is activated only once its tool list is complete, so the tool switch does not
    // start with an empty one.
    racer->SetActive(false);
    auto* body = racer->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    auto* collider = racer->AddComponent<BoxCollider>();
    auto* tools = racer->AddComponent<ToolSwitch>();
    // Tools are added in index order because Toolswitch is later called with these same indices.
    // TypeOf is dereferenced unchecked, so each index below Count must have a type.
    for (int i = 0; i < ToolIndex::Count; ++i)
        tools->tools.push_back(
            ToolObject{*ToolIndex::TypeOf(i), scene().CreateObject("Tool", racer), body, {}});
    racer->SetActive(true);
    test.Frame();

    // One step of a sequence on the same racer. The push flag carries over from step to step, so
    // the order matters: entering with the shoes reads true only because the pickaxe set it just
    // before. Entering can only switch the push on, staying sets it either way by the tool in
    // hand, and leaving switches it off with any tool tried here.
    struct Step {
        const char* what;
        int tool;
        void (WallInteractions::*call)(Collider&);
        bool pushed;
    };
    const Step steps[] = {
        {"enter with the shoes", ToolIndex::Shoes, &WallInteractions::AxeForwardActivatorTriggerEnter, false},
        {"enter with the pickaxe", ToolIndex::Pickaxe, &WallInteractions::AxeForwardActivatorTriggerEnter,
         true},
        {"enter again with the shoes keeps it", ToolIndex::Shoes,
         &WallInteractions::AxeForwardActivatorTriggerEnter, true},
        {"stay with the axe", ToolIndex::Axe, &WallInteractions::AxeForwardActivatorTriggerStay, false},
        {"stay after switching to the pickaxe", ToolIndex::Pickaxe,
         &WallInteractions::AxeForwardActivatorTriggerStay, true},
        {"leave with the pickaxe", ToolIndex::Pickaxe, &WallInteractions::AxeForwardActivatorTriggerExit,
         false},
        {"stay again", ToolIndex::Pickaxe, &WallInteractions::AxeForwardActivatorTriggerStay, true},
        {"leave with the oar", ToolIndex::Oar, &WallInteractions::AxeForwardActivatorTriggerExit, false},
    };
    for (const Step& step : steps) {
        // The tool is changed first because the handlers look at the one in hand when they are
        // called.
        tools->Toolswitch(step.tool);
        (wall->*step.call)(*collider);
        EXPECT_EQ(tools->isForceActive, step.pushed) << step.what;
    }
    // A collider without a tool holder (a loose brick) is ignored.
    wall->AxeForwardActivatorTriggerStay(*bricks[0]->GetComponent<BoxCollider>());
    EXPECT_FALSE(test.log().Contains("error: "));
}

TEST_F(BreakableObstaclesTest, ThePlayerEnteringALogTriggerTwicePushesTheLogsTwiceAndBotsNever) {
    GameObject* object = scene().CreateObject("LogTrigger");
    object->AddComponent<BoxCollider>()->SetTrigger(true);
    auto* trigger = object->AddComponent<LogTrigger>();
    trigger->logspeed = 150.0f;
    GameObject* stack = scene().CreateObject("Stack");
    for (float z : {30.0f, 33.0f}) {
        Rigidbody* log = MakePiece(stack, {0, 1, z});
        // The logs of the stack are solid, unlike the pieces of a breakable log, which start as
        // triggers.
        log->GetComponent<BoxCollider>()->SetTrigger(false);
        trigger->logBodys.emplace_back(log);
    }
    GameObject* bot = scene().CreateObject("Bot");
    bot->SetTag("enemy");
    auto* botCollider = bot->AddComponent<BoxCollider>();
    GameObject* player = scene().CreateObject("Player");
    player->SetTag("Player");
    auto* playerCollider = player->AddComponent<BoxCollider>();
    // Player and bot stand ten units to either side of the trigger at the origin, so the physics
    // adds no entries of its own to those made by hand.
    player->transform().SetPosition({10, 0, 0});
    bot->transform().SetPosition({-10, 0, 0});
    test.Frame();

    trigger->OnTriggerEnter(*botCollider);
    // The bot's entry leaves the logs frozen, so the speeds below come from the player's entries
    // alone.
    EXPECT_TRUE(trigger->logBodys[0]->isKinematic());
    trigger->OnTriggerEnter(*playerCollider);
    test.Frame();
    for (const Ref<Rigidbody>& log : trigger->logBodys) {
        EXPECT_FALSE(log->isKinematic());
        EXPECT_NEAR(log->velocity().z, -1.0f, 0.05f) << "150 for one step of 1/150 s on a mass of 1";
    }
    trigger->OnTriggerEnter(*playerCollider);
    test.Frame();
    // The second push adds to the speed the log already has, -1 and another -1, instead of setting
    // it anew.
    EXPECT_NEAR(trigger->logBodys[0]->velocity().z, -2.0f, 0.1f) << "the second entry pushes again";
}

}  // namespace
