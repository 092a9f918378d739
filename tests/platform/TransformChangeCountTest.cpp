#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "tests/support/TestEngine.h"

namespace {

TEST(TransformChangeCount, EveryWriteAndParentChangeCountsForTheObjectAndItsDescendantsOnly) {
    struct Case {
        const char* name;
        std::function<void(Transform& t, Transform& elsewhere)> write;
    };
    const std::vector<Case> cases = {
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEngine test;
        GameObject* root = test.scene().CreateObject("Root");
        GameObject* middle = test.scene().CreateObject("Middle", root);
        GameObject* leaf = test.scene().CreateObject("Leaf", middle);
        GameObject* sibling = test.scene().CreateObject("Sibling", root);
        GameObject* elsewhere = test.scene().CreateObject("Elsewhere");
        std::uint64_t r = root->transform().changeCount(), m = middle->transform().changeCount(),
                      l = leaf->transform().changeCount(), s = sibling->transform().changeCount();
        c.write(middle->transform(), elsewhere->transform());
        EXPECT_GT(middle->transform().changeCount(), m);
        EXPECT_GT(leaf->transform().changeCount(), l);
        EXPECT_EQ(root->transform().changeCount(), r);
        EXPECT_EQ(sibling->transform().changeCount(), s);
    }
}

}  // namespace
