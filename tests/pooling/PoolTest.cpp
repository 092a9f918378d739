/*
 * Exercises Pool together with the ObjectPoolModule that lists it and the Poolable carried by its
 * instances. Taking moves an instance from the idle queue to the busy list and returning moves it
 * back; the helpers turn both into plain pointer lists so that tests can compare content and order
 * in one step. The fixture creates the module before any pool, since pool parents hang under it
 * and pools are looked up through it. Expected instances are mostly named by their place in
 * creation order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/resources/ObjectTemplate.h"
#include "pooling/ObjectPoolModule.h"
#include "pooling/Pool.h"
#include "pooling/Poolable.h"
#include "tests/support/GameScene.h"
#include "tests/support/TestEngine.h"

namespace {

// The template has no components, so a Poolable found on an instance must have been added by the
// pool.
TemplateRef CrateTemplate() {
    return std::make_shared<const ObjectTemplate>(ObjectTemplate{
        "Tests/Crate", "test template Crate", {{"name", "Crate"}, {"components", nlohmann::json::array()}}});
}

class PoolTest : public ::testing::Test {
protected:
    PoolTest() {
        RegisterGameTypesOnce();
        module = test.scene().CreateObject("Pools")->AddComponent<ObjectPoolModule>();
        test.Frame();
    }

    // The pool comes back already initialized, so a test that has to set a field before Initialize
    // builds its pool by hand.
    std::shared_ptr<Pool> MakePool(int size, poolType type, emptyPoolBehavior behavior) {
        auto pool = std::make_shared<Pool>(CrateTemplate(), size, type, behavior);
        pool->Initialize();
        return pool;
    }
    // Spawn() itself does not hand over the object; GetSpawnInstance gives the one taken last, so
    // it has to be read before the next take.
    static GameObject* Take(Pool& pool) {
        pool.Spawn();
        return pool.GetSpawnInstance();
    }
    // A reference whose object is gone becomes a null entry and is not skipped, so the list keeps
    // the length and order of the busy list.
    static std::vector<GameObject*> Busy(const Pool& pool) {
        std::vector<GameObject*> out;
        for (const Ref<Poolable>& p : pool.busyInstances) out.push_back(p ? p->gameObject() : nullptr);
        return out;
    }
    static std::vector<GameObject*> Idle(const Pool& pool) {
        std::vector<GameObject*> out;
        for (const Ref<GameObject>& o : pool.idleQueue()) out.push_back(o.get());
        return out;
    }
    // Uses at(), so an index past the created instances throws and does not read out of bounds.
    static GameObject* Made(const Pool& pool, size_t index) { return pool.instanceList().at(index).get(); }

    TestEngine test;
    ObjectPoolModule* module = nullptr;
};

TEST_F(PoolTest, StaticExpandPoolIsFilledAtOnceAndGrowsByTheExpansionStep) {
    auto pool = MakePool(3, poolType::Static, emptyPoolBehavior::Expand);
    ASSERT_EQ(pool->totalCreated, 3);
    ASSERT_EQ(pool->poolParent->childCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(pool->poolParent->child(i)->activeSelf());
        EXPECT_TRUE(pool->poolParent->child(i)->GetComponent<Poolable>()->isPooled())
            << "a template without a Poolable gets one";
    }
    EXPECT_EQ(pool->poolParent->parent(), module->gameObject());

    for (int i = 0; i < 3; ++i) EXPECT_EQ(Take(*pool), Made(*pool, static_cast<size_t>(i)));
    // The idle queue is empty now, so the pool makes 4 instances at once and goes from 3 to 7.
    // This take uses the first new one, at index 3, which leaves 3 idle.
    GameObject* fourth = Take(*pool);
    EXPECT_EQ(pool->poolAmount, 7);
    EXPECT_EQ(pool->totalCreated, 7);
    EXPECT_EQ(fourth, Made(*pool, 3));
    EXPECT_TRUE(fourth->activeSelf());
    EXPECT_EQ(Idle(*pool).size(), 3u);
}

TEST_F(PoolTest, DynamicPoolsMakeOnDemandAndThenExpandOrReclaimTheOldest) {
    auto growing = MakePool(2, poolType::Dynamic, emptyPoolBehavior::Expand);
    // For a dynamic pool the size is a limit and not a prefill: instances appear one per take, and
    // the third take raises the limit from 2 to 3 for just the one it needs.
    EXPECT_EQ(growing->totalCreated, 0);
    Take(*growing);
    EXPECT_EQ(growing->totalCreated, 1);
    Take(*growing);
    Take(*growing);
    EXPECT_EQ(growing->poolAmount, 3);
    EXPECT_EQ(growing->totalCreated, 3);

    auto reclaiming = MakePool(2, poolType::Dynamic, emptyPoolBehavior::CallBack);
    GameObject* first = Take(*reclaiming);
    GameObject* second = Take(*reclaiming);
    // Moves the instance away from the origin so that the reset done by reclaiming can be seen:
    // (4, 5, 6) has to be zero again after the next take.
    first->transform().SetLocalPosition({4, 5, 6});
    GameObject* third = Take(*reclaiming);
    EXPECT_EQ(third, first) << "the oldest instance in use is handed out again";
    EXPECT_EQ(reclaiming->totalCreated, 2);
    // The reclaimed instance joins the busy list again at its end, so the second one is now the
    // oldest and would be reclaimed next.
    EXPECT_EQ(Busy(*reclaiming), (std::vector<GameObject*>{second, first}));
    EXPECT_EQ(first->transform().localPosition(), glm::vec3(0)) << "reset on its way through the pool";
    EXPECT_TRUE(first->activeSelf());
}

TEST_F(PoolTest, ReturnsLeaveTheBusyQueueInOrderAndResetReturnsOldestFirst) {
    auto pool = MakePool(3, poolType::Static, emptyPoolBehavior::Expand);
    GameObject* a = Take(*pool);
    GameObject* b = Take(*pool);
    GameObject* c = Take(*pool);
    GameObject* elsewhere = test.scene().CreateObject("Elsewhere");
    // The new parent and the doubled scale are changes that the return has to undo.
    b->transform().SetParent(&elsewhere->transform());
    b->transform().SetLocalScale({2, 2, 2});

    b->GetComponent<Poolable>()->ReturnToPool();
    b->GetComponent<Poolable>()->ReturnToPool();
    EXPECT_EQ(Busy(*pool), (std::vector<GameObject*>{a, c}));
    EXPECT_EQ(Idle(*pool), (std::vector<GameObject*>{b})) << "a second return does not queue it twice";
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(b->parent(), pool->poolParent.get());
    EXPECT_EQ(b->transform().localScale(), glm::vec3(1));

    // Only b is idle, so this take gets it and the busy order becomes a, c, b. ResetPool returns
    // them in that order, which is then the order of the idle queue.
    Take(*pool);  // b again
    pool->ResetPool();
    EXPECT_TRUE(pool->busyInstances.empty());
    EXPECT_EQ(Idle(*pool), (std::vector<GameObject*>{a, c, b}));
    for (GameObject* o : {a, b, c}) EXPECT_FALSE(o->activeSelf());

    GameObject* stray = test.scene().CreateObject("Stray");
    stray->AddComponent<Poolable>()->ReturnToPool();  // never adopted: nothing happens
    EXPECT_TRUE(stray->activeSelf());
}

TEST_F(PoolTest, ATakeThatCanNeitherMakeNorReclaimFailsAndChangesNothing) {
    // A limit of 0 forbids making an instance, and with nothing in use there is none to reclaim,
    // so the take has to throw before it alters any count or list.
    auto pool = MakePool(0, poolType::Dynamic, emptyPoolBehavior::CallBack);
    EXPECT_THROW(pool->Spawn(), std::logic_error);
    EXPECT_EQ(pool->totalCreated, 0);
    EXPECT_TRUE(pool->busyInstances.empty());
    EXPECT_EQ(pool->GetSpawnInstance(), nullptr);
}

TEST_F(PoolTest, RaycastSpawnStandsOnTheSurfaceAndMissesTakeNothing) {
    GameObject* wall = test.scene().CreateObject("Wall");
    wall->transform().SetPosition({0, 0, 5});
    wall->AddComponent<BoxCollider>()->SetSize({10, 10, 1});
    auto pool = MakePool(2, poolType::Dynamic, emptyPoolBehavior::Expand);

    // The ray points away from the wall. A miss is reported by the return value, and no instance
    // may be made or marked busy for it.
    EXPECT_FALSE(pool->Spawn(glm::vec3(0), glm::vec3(0, 0, -1), 100.0f, kAllLayers, false));
    EXPECT_EQ(pool->totalCreated, 0);
    EXPECT_TRUE(pool->busyInstances.empty());

    ASSERT_TRUE(pool->Spawn(glm::vec3(0), glm::vec3(0, 0, 1), 100.0f, kAllLayers, false));
    Transform& placed = pool->GetSpawnInstance()->transform();
    // The wall is centred at z 5 and 1 thick, so its near face is at z 4.5. Up becomes the face's
    // normal (0, 0, -1), and the rotation that tips (0, 1, 0) onto that normal carries forward
    // from (0, 0, 1) to (0, 1, 0).
    EXPECT_NEAR(placed.position().z, 4.5f, 1e-4f);
    EXPECT_NEAR(glm::distance(placed.forward(), glm::vec3(0, 1, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(placed.up(), glm::vec3(0, 0, -1)), 0.0f, 1e-4f);
    EXPECT_TRUE(placed.gameObject()->activeSelf());

    // With the last argument true the heading is left open: only up along the normal and forward
    // at a right angle to it are required.
    ASSERT_TRUE(pool->Spawn(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), 100.0f, kAllLayers, true));
    Transform& turned = pool->GetSpawnInstance()->transform();
    EXPECT_NEAR(glm::distance(turned.up(), glm::vec3(0, 0, -1)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(turned.forward(), glm::vec3(0, 0, -1)), 0.0f, 1e-4f)
        << "forward lies in the surface";
}

TEST_F(PoolTest, IdsContinueAfterAllPoolsAreDestroyedAndARedundantInitializeRegistersAgain) {
    auto first = MakePool(2, poolType::Static, emptyPoolBehavior::Expand);
    auto second = MakePool(1, poolType::Static, emptyPoolBehavior::Expand);
    EXPECT_EQ(first->poolID, 0);
    EXPECT_EQ(&module->GetPool(1), second.get());
    // Held as a Ref because it is asked again after the destruction, when a raw pointer could no
    // longer tell that the object is gone.
    Ref<GameObject> made = Made(*first, 0);

    module->DestroyAllPools();
    test.Frame();
    EXPECT_TRUE(module->poolList.empty());
    EXPECT_FALSE(made) << "instances are destroyed with their pool";
    EXPECT_EQ(module->poolParenetTransforms.size(), 2u);

    auto third = MakePool(1, poolType::Static, emptyPoolBehavior::Expand);
    // IDs go on counting after the list is emptied: the third pool gets ID 2 but sits at position
    // 0. GetPool takes the position, so GetPool(2) throws.
    EXPECT_EQ(third->poolID, 2);
    EXPECT_EQ(&module->GetPool(0), third.get()) << "after a destruction IDs are no longer positions";
    EXPECT_THROW(module->GetPool(2), std::out_of_range);

    // The repeated call is logged and still carried out: the pool takes the next ID, 3, and its
    // one instance is joined by a second.
    third->Initialize();
    EXPECT_TRUE(
        test.log().Contains("info: pool with ID: 2 is already initialized but there was a redundant "
                            "initialization attempt. (pool.Initialize "
                            "is called more than once on the same pool)"));
    EXPECT_EQ(third->poolID, 3);
    EXPECT_EQ(third->totalCreated, 2);
}

TEST_F(PoolTest, AnAuthoredSizeOutsideItsBoundsIsAnErrorAndTheNearestBoundIsUsed) {
    for (auto [written, used] : {std::pair{5000, kMaxPoolSize}, std::pair{-2, 0}}) {
        SCOPED_TRACE(written);
        // Built without MakePool because authoredIn has to be set before Initialize, which puts it
        // at the head of the error message. A static pool is filled at once, so totalCreated shows
        // directly which size was used: 1024 for 5000, and 0 for -2.
        auto pool =
            std::make_shared<Pool>(CrateTemplate(), written, poolType::Static, emptyPoolBehavior::Expand);
        pool->authoredIn = "Session/Managers.json";
        pool->Initialize();
        EXPECT_EQ(pool->totalCreated, used);
        EXPECT_TRUE(test.log().Contains(
            "error: Session/Managers.json: poolAmount of the pool of \"Tests/Crate\": " +
            std::to_string(written) + " is outside 0..1024; " + std::to_string(used) + " is used"));
    }
}

}  // namespace
