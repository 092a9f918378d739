/*
 * Checks how ObjectPooler_Old hands out pooled effects: each type has a ring whose instances are
 * reused in turn, and an instance spawned under a parent follows it for a while before it goes
 * back under the pooler's own object. The tests create their racers or change the pool entries
 * first, run one frame so that the rings exist, and only then spawn through the static
 * SpawnFromPool. Ring sizes come from the fixture, so every expectation about reuse depends on
 * them.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "pooling/ObjectPooler_Old.h"
#include "tests/racers/RacerFixture.h"

namespace {

// The fixture's pooler has a switch ring of `switchRing` and a coin ring of 3 probe instances.
class ObjectPoolerTest : public RacerWorld {
protected:
    // Without a parent the instance is expected to stay under the pooler's object, the one Home()
    // returns.
    GameObject* Spawn(ObjectType_Old type, glm::vec3 at, GameObject* parent = nullptr) {
        return ObjectPooler_Old::SpawnFromPool(type, at, glm::quat(1, 0, 0, 0), parent);
    }
    GameObject* Home() const { return pooler->gameObject(); }
};

TEST_F(ObjectPoolerTest, RingRestartsTheOldestInstanceAtTheFourthSpawn) {
    test.Frame();
    // The coin ring's 3 instances and a switch ring of 2 make the 5 children, all created inactive
    // before anything is spawned.
    ASSERT_EQ(Home()->childCount(), 5u);
    for (size_t i = 0; i < Home()->childCount(); ++i) EXPECT_FALSE(Home()->child(i)->activeSelf());

    GameObject* spawned[4];
    // With 3 instances the spawn at i = 3 comes round to the one placed at z 0 and moves it to z
    // 30, which the position check below relies on.
    for (int i = 0; i < 4; ++i) spawned[i] = Spawn(ObjectType_Old::CoinParticle, glm::vec3(0, 0, 10.0f * i));
    EXPECT_NE(spawned[0], spawned[1]);
    EXPECT_NE(spawned[1], spawned[2]);
    EXPECT_NE(spawned[0], spawned[2]);
    EXPECT_EQ(spawned[3], spawned[0]);
    ExpectNear(spawned[0]->transform().position(), glm::vec3(0, 0, 30));
    EXPECT_TRUE(spawned[0]->activeSelf());
    EXPECT_EQ(spawned[0]->parent(), Home());
    EXPECT_EQ(Spawns().size(), 4u) << "every spawn restarts its instance, the reused one too";
}

TEST_F(ObjectPoolerTest, ParentedSparkFollowsItsRacerThenComesHomeAfterRealTimeEvenWhenPaused) {
    GameObject* racer = scene().CreateObject("Racer");
    test.Frame();
    // At scale 0 game time stands still while the test clock goes on, so the second round passes
    // only if the return is timed in real time. Each round puts the racer back at the origin,
    // because the round before left it at z 20.
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        Time::SetTimeScale(scale);
        racer->transform().SetPosition(glm::vec3(0));
        GameObject* spark = Spawn(ObjectType_Old::SwitchParticle, glm::vec3(0, 1, 0), racer);
        EXPECT_EQ(spark->parent(), racer);
        racer->transform().SetPosition(glm::vec3(0, 0, 5));
        ExpectNear(spark->transform().position(), glm::vec3(0, 1, 5));
        // The return has to fall between these two waits: after 1.3 s the spark still follows,
        // after 1.45 s it is home.
        test.RunFor(1.3);
        EXPECT_EQ(spark->parent(), racer);
        test.RunFor(0.15);
        EXPECT_EQ(spark->parent(), Home());
        ExpectNear(spark->transform().position(), glm::vec3(0, 1, 5));
        racer->transform().SetPosition(glm::vec3(0, 0, 20));
        ExpectNear(spark->transform().position(), glm::vec3(0, 1, 5));  // it stays where it was left
    }
}

class SingleSparkTest : public ObjectPoolerTest {
protected:
    // With a single instance, every switch spawn has to take the same object, even while it still
    // follows a racer.
    SingleSparkTest() { switchRing = 1; }
};

TEST_F(SingleSparkTest, SparkReusedWhileItFollowsComesHomeAfterItsLastSpawn) {
    GameObject* first = scene().CreateObject("First");
    GameObject* second = scene().CreateObject("Second");
    test.Frame();
    GameObject* spark = Spawn(ObjectType_Old::SwitchParticle, glm::vec3(0), first);
    test.RunFor(0.5);
    EXPECT_EQ(Spawn(ObjectType_Old::SwitchParticle, glm::vec3(5, 0, 0), second), spark);
    EXPECT_EQ(spark->parent(), second);
    // Now 1.5 s have passed since the first spawn but only 1.0 s since the second, so a return
    // left over from the first would show here. The next wait brings the second spawn to 1.5 s.
    test.RunFor(1.0);
    EXPECT_EQ(spark->parent(), second) << "the first spawn's return does not cut the second one short";
    test.RunFor(0.5);
    EXPECT_EQ(spark->parent(), Home()) << "home, not back to the first racer";
}

TEST_F(SingleSparkTest, ASparkDestroyedWithTheRacerItFollowedIsReplaced) {
    GameObject* racer = scene().CreateObject("Racer");
    test.Frame();
    Spawn(ObjectType_Old::SwitchParticle, glm::vec3(0), racer);
    scene().Destroy(racer);  // the old level goes while its bot's spark still follows it
    test.Frame();
    // The ring's only instance went with the racer, so this spawn needs a new one. Getting the
    // same pointer from the next spawn shows that the replacement took the old place and was not
    // added beside it.
    GameObject* spark = Spawn(ObjectType_Old::SwitchParticle, glm::vec3(2, 0, 0));
    ASSERT_NE(spark, nullptr);
    EXPECT_TRUE(spark->activeSelf());
    EXPECT_EQ(spark->parent(), Home());
    ExpectNear(spark->transform().position(), glm::vec3(2, 0, 0));
    EXPECT_EQ(Spawn(ObjectType_Old::SwitchParticle, glm::vec3(3, 0, 0)), spark) << "the ring keeps its size";
}

TEST_F(ObjectPoolerTest, ResetBringsEveryInstanceHomeInactiveAndKeepsTheRingOrder) {
    GameObject* racer = scene().CreateObject("Racer");
    test.Frame();
    GameObject* first = Spawn(ObjectType_Old::CoinParticle, glm::vec3(1));
    Spawn(ObjectType_Old::CoinParticle, glm::vec3(2));
    GameObject* spark = Spawn(ObjectType_Old::SwitchParticle, glm::vec3(3), racer);

    pooler->ResetPooler();
    EXPECT_EQ(spark->parent(), Home());
    ExpectNear(spark->transform().position(), glm::vec3(3));
    for (size_t i = 0; i < Home()->childCount(); ++i) EXPECT_FALSE(Home()->child(i)->activeSelf());

    // Two of the three coin instances were taken before the reset. A ring that started over would
    // hand out the first one here; instead the third comes next and the first after it.
    GameObject* third = Spawn(ObjectType_Old::CoinParticle, glm::vec3(4));
    EXPECT_NE(third, first);
    EXPECT_EQ(Spawn(ObjectType_Old::CoinParticle, glm::vec3(5)), first) << "the ring goes on where it was";
}

TEST_F(ObjectPoolerTest, BadConfigurationIsReportedAndSpawnsNothing) {
    // The duplicate lands at index 2, behind the fixture's two entries. The log entry after it is
    // sound in itself, yet it gets no ring, because setup goes no further than the duplicate.
    pooler->Pools.push_back({ObjectType_Old::CoinParticle, pooler->Pools[0].Prefab, 1});
    pooler->Pools.push_back({ObjectType_Old::LogParticle, pooler->Pools[0].Prefab, 1});
    pooler->Pools.push_back({ObjectType_Old::AxeParticle, pooler->Pools[0].Prefab, 0});
    test.Frame();
    EXPECT_TRUE(test.log().Contains("Pools[2].typeOld: a second entry for CoinParticle"));

    EXPECT_THROW(Spawn(ObjectType_Old::LogParticle, glm::vec3(0)), std::out_of_range)
        << "after the duplicate: no ring";
    // Each failed spawn logs one warning and throws, so the count goes from 1 to 2 with the second
    // unknown type.
    EXPECT_EQ(test.log().Count("warning: Type Yanlış"), 1);
    EXPECT_THROW(Spawn(ObjectType_Old::ShoeParticle, glm::vec3(0)), std::out_of_range);
    EXPECT_EQ(test.log().Count("warning: Type Yanlış"), 2);
    EXPECT_NO_THROW(Spawn(ObjectType_Old::CoinParticle, glm::vec3(0))) << "the entries before it keep theirs";
}

}  // namespace
