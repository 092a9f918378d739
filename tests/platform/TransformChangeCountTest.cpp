/*
 * Applies a table of Transform writes to small object trees and checks the change counts, the
 * watcher calls and the world poses that follow. Writes() feeds both table-driven tests, which
 * always write to a middle object, so that effects can be looked for above, below and beside it.
 * Each pass builds its own TestEngine, so no write meets state left by the one before. The
 * watchers live on the test's stack and are taken off again before they go out of scope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "tests/support/TestEngine.h"

namespace {

// Keeps a number rather than a flag, so a test can tell one call from two.
struct CountingWatcher : TransformWatcher {
    int told = 0;
    void ObjectChanged() override { ++told; }
};

// The write acts on t. Only the entries that change the parent use elsewhere, which lies outside
// t's own tree and so can become its parent without making a cycle.
struct Case {
    const char* name;
    std::function<void(Transform& t, Transform& elsewhere)> write;
};

std::vector<Case> Writes() {
    return {
        {"local position",
         [](Transform& t, Transform&) {
             t.SetLocalPosition({1, 0, 0});
         }},
        {"local rotation",
         [](Transform& t, Transform&) {
             t.SetLocalEulerAngles({0, 90, 0});
         }},
        {"local scale",
         [](Transform& t, Transform&) {
             t.SetLocalScale({2, 2, 2});
         }},
        {"world position",
         [](Transform& t, Transform&) {
             t.SetPosition({1, 0, 0});
         }},
        {"world rotation", [](Transform& t, Transform&) { t.SetRotation(glm::quat(1, 0, 0, 0)); }},
        {"rotate",
         [](Transform& t, Transform&) {
             t.Rotate({0, 10, 0});
         }},
        {"translate",
         [](Transform& t, Transform&) {
             t.Translate({0, 1, 0});
         }},
        {"the same value again", [](Transform& t, Transform&) { t.SetLocalPosition(t.localPosition()); }},
        {"new parent", [](Transform& t, Transform& elsewhere) { t.SetParent(&elsewhere); }},
        {"new parent, local pose kept",
         [](Transform& t, Transform& elsewhere) { t.SetParent(&elsewhere, false); }},
    };
}

TEST(TransformChangeCount, EveryWriteAndParentChangeCountsForTheObjectAndItsDescendantsOnly) {
    for (const Case& c : Writes()) {
        SCOPED_TRACE(c.name);
        TestEngine test;
        GameObject* root = test.scene().CreateObject("Root");
        GameObject* middle = test.scene().CreateObject("Middle", root);
        GameObject* leaf = test.scene().CreateObject("Leaf", middle);
        GameObject* sibling = test.scene().CreateObject("Sibling", root);
        GameObject* elsewhere = test.scene().CreateObject("Elsewhere");
        // The counts are taken once the tree is complete and later results are compared with them,
        // so building the tree may itself count without upsetting the test.
        std::uint64_t r = root->transform().changeCount(), m = middle->transform().changeCount(),
                      l = leaf->transform().changeCount(), s = sibling->transform().changeCount();
        // Watchers hear of exactly the changes the counts show.
        CountingWatcher rootWatch, middleWatch, leafWatch, siblingWatch;
        root->transform().AddWatcher(rootWatch);
        middle->transform().AddWatcher(middleWatch);
        leaf->transform().AddWatcher(leafWatch);
        sibling->transform().AddWatcher(siblingWatch);
        c.write(middle->transform(), elsewhere->transform());
        // Only a rise is asked for, not its size, so one write may count more than once. For the
        // root and the sibling the counts must not move at all.
        EXPECT_GT(middle->transform().changeCount(), m);
        EXPECT_GT(leaf->transform().changeCount(), l);
        EXPECT_EQ(root->transform().changeCount(), r);
        EXPECT_EQ(sibling->transform().changeCount(), s);
        EXPECT_GT(middleWatch.told, 0);
        EXPECT_GT(leafWatch.told, 0);
        EXPECT_EQ(rootWatch.told, 0);
        EXPECT_EQ(siblingWatch.told, 0);
        // The watchers are declared after test and so are destroyed before it; removing them here
        // leaves no transform with a dead watcher while the engine shuts down. Only the first
        // entry names std::pair, which fixes the element type for the braces after it.
        for (auto [object, watch] : {std::pair{root, &rootWatch},
                                     {middle, &middleWatch},
                                     {leaf, &leafWatch},
                                     {sibling, &siblingWatch}})
            object->transform().RemoveWatcher(*watch);
    }
}

TEST(TransformChangeCount, WatchersHearOfLayerChangesAndNothingOnceRemoved) {
    TestEngine test;
    GameObject* object = test.scene().CreateObject("Object");
    CountingWatcher first, second;
    object->transform().AddWatcher(first);
    object->transform().AddWatcher(second);
    // The layer is set on the object, not on the transform, yet the transform's watchers must each
    // hear of it exactly once.
    object->SetLayer(4);
    EXPECT_EQ(first.told, 1);
    EXPECT_EQ(second.told, 1);
    // Only the first of two watchers goes, so the next write must take second to 2 while first
    // stays at 1.
    object->transform().RemoveWatcher(first);
    object->transform().SetLocalPosition({0, 1, 0});
    EXPECT_EQ(first.told, 1);
    EXPECT_EQ(second.told, 2);
    object->transform().RemoveWatcher(second);
}

// The world pose kept from an earlier read must follow every write above it: a leaf read before
// its parent changed reads as a twin leaf that was never read before.
TEST(TransformChangeCount, AWorldPoseReadBeforeAnAncestorChangedFollowsTheChange) {
    for (const Case& c : Writes()) {
        SCOPED_TRACE(c.name);
        TestEngine test;
        struct Tree {
            GameObject* middle;
            GameObject* leaf;
            GameObject* elsewhere;
        };
        // Builds the same tree at each call. The poses are turned, moved and unevenly scaled, so a
        // leaf that kept an old pose would differ visibly from one that follows its new ancestors.
        auto build = [&](const char* suffix) {
            GameObject* root = test.scene().CreateObject(std::string("Root") + suffix);
            root->transform().SetLocalPosition({3, 1, -2});
            root->transform().SetLocalEulerAngles({0, 30, 0});
            GameObject* middle = test.scene().CreateObject("Middle", root);
            middle->transform().SetLocalScale({2, 1, 1});
            GameObject* leaf = test.scene().CreateObject("Leaf", middle);
            leaf->transform().SetLocalPosition({0, 0, 1});
            GameObject* elsewhere = test.scene().CreateObject(std::string("Elsewhere") + suffix);
            elsewhere->transform().SetLocalPosition({-5, 0, 4});
            elsewhere->transform().SetLocalEulerAngles({10, 0, 0});
            elsewhere->transform().SetLocalScale({1, 3, 1});
            return Tree{middle, leaf, elsewhere};
        };
        Tree read = build("Read"), fresh = build("Fresh");
        // Read everything first, so that it is kept.
        (void)read.leaf->transform().position();
        (void)read.leaf->transform().rotation();
        (void)read.leaf->transform().lossyScale();
        (void)read.leaf->transform().localToWorldMatrix();
        // Both trees get the same write, but only the first has been read before it.
        c.write(read.middle->transform(), read.elsewhere->transform());
        c.write(fresh.middle->transform(), fresh.elsewhere->transform());
        const Transform& a = read.leaf->transform();
        const Transform& b = fresh.leaf->transform();
        // Exact equality is fair here: both leaves go through the same arithmetic from the same
        // inputs, so any difference comes from the earlier read.
        EXPECT_EQ(a.position(), b.position());
        EXPECT_EQ(a.rotation(), b.rotation());
        EXPECT_EQ(a.lossyScale(), b.lossyScale());
        EXPECT_EQ(a.localToWorldMatrix(), b.localToWorldMatrix());
    }
}

}  // namespace
