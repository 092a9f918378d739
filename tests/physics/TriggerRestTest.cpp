#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/physics/PhysicsTestSupport.h"

// Pieces standing still inside a trigger volume (the logs of a stack in its volume) keep
// touching it without the narrowphase looking again, and every way of moving one is still seen.
// The volume stands turned by 45 degrees, and a piece "moved out" goes to a corner of its bounds
// outside the volume itself, so that only the narrowphase can tell.

namespace {

struct Stack {
    PhysicsRig rig;
    BoxCollider* volume = nullptr;
    GameObject* holder = nullptr;  // the piece's parent
    Rigidbody* piece = nullptr;    // kinematic, its box on the child "Box"
    // Inside the volume's bounds, outside the volume.
    static constexpr glm::vec3 kCorner{2.3f, 0.0f, 2.3f};
    GameObject* box = nullptr;
    ContactLog* log = nullptr;

    Stack() {
        volume = rig.Volume("Volume", {0, 0, 0}, {4, 2, 4});
        volume->transform().SetLocalEulerAngles({0, 45, 0});
        log = PhysicsRig::Add<ContactLog>(volume);
        holder = rig.Make("Holder", {0, 0, 0});
        GameObject* object = rig.Make("Piece", {0, 0, 0}, holder);
        piece = object->AddComponent<Rigidbody>();
        piece->SetKinematic(true);
        box = rig.Box("Box", {0, 0, 0}, {1, 1, 1}, object)->gameObject();
    }
};

TEST(PhysicsTriggerRest, APieceAtRestInAVolumeStaysEveryStepAndEachWayOfMovingItOutEndsIt) {
    struct Case {
        const char* name;
        std::function<void(Stack&)> moveOut;
    };
    const std::vector<Case> cases = {
        {"moved by the physics step", [](Stack& s) { s.piece->MovePosition(Stack::kCorner); }},
        {"its own Transform written", [](Stack& s) { s.piece->transform().SetPosition(Stack::kCorner); }},
        {"its parent moved", [](Stack& s) { s.holder->transform().SetLocalPosition(Stack::kCorner); }},
        {"re-parented elsewhere",
         [](Stack& s) {
             GameObject* away = s.rig.Make("Away", Stack::kCorner);
             s.piece->transform().SetParent(&away->transform(), false);
         }},
        {"the volume moved away", [](Stack& s) { s.volume->transform().SetPosition(-Stack::kCorner); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stack stack;
        stack.rig.Steps(300);  // long past the second after which bodies rest
        ASSERT_EQ(stack.log->Count("enter"), 1);
        EXPECT_EQ(stack.log->Count("stay"), static_cast<int>(stack.log->entries.size()) - 1);
        EXPECT_EQ(stack.log->entries.back().step - stack.log->entries.front().step,
                  static_cast<long>(stack.log->entries.size()) - 1)
            << "a stay in every step";
        // Writing the pose it already has moves nothing.
        stack.piece->transform().SetPosition(stack.piece->transform().position());
        stack.holder->transform().SetLocalPosition({0, 0, 0});
        stack.rig.Steps(2);
        EXPECT_EQ(stack.log->Count("exit"), 0);
        long before = stack.rig.test.engine().physicsStepCount();
        c.moveOut(stack);
        stack.rig.Steps(3);
        ASSERT_EQ(stack.log->Count("exit"), 1);
        EXPECT_EQ(stack.log->entries.back().kind, "exit");
        // The engine counts a step once its callbacks are done.
        EXPECT_EQ(stack.log->entries.back().step, before) << "the exit comes in the next step";
    }
}

TEST(PhysicsTriggerRest, APieceMovedIntoAVolumeWhereAnotherRestsEntersWhileTheOtherStays) {
    Stack stack;
    GameObject* other = stack.rig.Make("Other", {10, 0, 0});
    auto* body = other->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    stack.rig.Box("OtherBox", {0, 0, 0}, {1, 1, 1}, other);
    stack.rig.Steps(300);
    size_t settled = stack.log->entries.size();
    body->MovePosition({1, 0, 0});
    stack.rig.Steps(2);
    std::vector<std::string> trail = stack.log->Trail();
    ASSERT_EQ(trail.size(), settled + 4);
    EXPECT_EQ(std::vector<std::string>(trail.begin() + static_cast<long>(settled), trail.end()),
              (std::vector<std::string>{"enter OtherBox", "stay Box", "stay Box", "stay OtherBox"}))
        << "enters come before the stays of their step, stays in the order of the pairs";
}

}  // namespace

namespace {

// A stack's volume that ignores its own pieces meets only what comes from outside.
TEST(PhysicsTriggerRest, AVolumeIgnoringItsOwnPiecesMeetsOnlyBodiesFromOutside) {
    PhysicsRig rig;
    BoxCollider* volume = rig.Volume("Volume", {0, 0, 0}, {4, 2, 4});
    volume->SetIgnoresOwnPieces(true);
    auto* log = PhysicsRig::Add<ContactLog>(volume);
    GameObject* holder = rig.Make("Holder", {0, 0, 0}, volume->gameObject());
    GameObject* piece = rig.Make("Piece", {0, 0, 0}, holder);  // two levels beneath
    piece->AddComponent<Rigidbody>()->SetKinematic(true);
    rig.Box("Box", {0, 0, 0}, {1, 1, 1}, piece);
    GameObject* stranger = rig.Make("Stranger", {10, 0, 0});
    auto* body = stranger->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    rig.Box("StrangerBox", {0, 0, 0}, {1, 1, 1}, stranger);
    rig.Steps(10);
    EXPECT_TRUE(log->entries.empty()) << "its own piece inside it";

    body->MovePosition({1, 0, 0});
    rig.Steps(2);
    EXPECT_EQ(log->Trail(), (std::vector<std::string>{"enter StrangerBox", "stay StrangerBox"}));
}

}  // namespace
