#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <set>

#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderList.h"
#include "platform/render/StaticBatches.h"
#include "tests/support/TestEngine.h"

namespace {
// A row of boxes in front of a camera looking along +z, in one stretch of the world, all of one
// shared material.
class StaticBatchesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* eye = test.scene().CreateObject("Eye");
        eye->SetTag("MainCamera");
        eye->AddComponent<Camera>();
        wood->SetColor({0.7f, 0.5f, 0.3f, 1.0f});
        for (int i = 0; i < 4; ++i) boxes.push_back(Box({static_cast<float>(i) + 0.5f, 0.0f, 14.0f}));
    }

    MeshRenderer* Box(glm::vec3 position) {
        GameObject* object = test.scene().CreateObject("Box");
        object->transform().SetPosition(position);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->mesh = Primitives::Shared("box");
        renderer->sharedMaterial = wood;
        return renderer;
    }

    RenderList Build() { return RenderList::Build(test.scene(), 9.0f / 16.0f, reported, &batches); }
    RenderList Settle() {
        for (int i = 0; i < StaticBatches::kSettleFrames; ++i) Build();
        return Build();
    }

    TestEngine test;
    std::shared_ptr<Material> wood = std::make_shared<Material>("Lit");
    std::vector<MeshRenderer*> boxes;
    std::set<std::uint64_t> reported;
    StaticBatches batches;
};
}  // namespace

TEST_F(StaticBatchesTest, StillMeshesOfOneMaterialBecomeOneDrawInTheMaterialsColourOfTheFrame) {
    RenderList first = Build();
    EXPECT_EQ(first.opaque.size(), 4u) << "nothing has stood still yet";

    RenderList settled = Settle();
    ASSERT_EQ(settled.opaque.size(), 1u);
    const RenderList::Item& batch = settled.opaque.front();
    EXPECT_EQ(batch.renderers, 4);
    EXPECT_EQ(batch.material, wood.get());
    EXPECT_EQ(batch.model, glm::mat4(1.0f));
    EXPECT_EQ(batch.mesh->triangleCount(), 4 * Primitives::Shared("box")->triangleCount());
    EXPECT_EQ(batch.color, wood->color());

    // A theme recolours the shared material: the batch shows it without being merged again.
    long merges = batches.merges();
    wood->SetColor({0.1f, 0.8f, 0.2f, 1.0f});
    RenderList recoloured = Build();
    ASSERT_EQ(recoloured.opaque.size(), 1u);
    EXPECT_EQ(recoloured.opaque.front().color, glm::vec4(0.1f, 0.8f, 0.2f, 1.0f));
    EXPECT_EQ(batches.merges(), merges);

    // Turning the material see-through takes its meshes out of the batch, back to far-to-near.
    wood->SetColor({0.1f, 0.8f, 0.2f, 0.5f});
    RenderList clear = Build();
    EXPECT_TRUE(clear.opaque.empty());
    EXPECT_EQ(clear.transparent.size(), 4u);
}

TEST_F(StaticBatchesTest, AMeshThatMovesOrGoesLeavesItsBatchAndAStillOneRejoins) {
    Settle();
    boxes[1]->transform().SetPosition({1.5f, 0.5f, 14.0f});
    RenderList moved = Build();
    ASSERT_EQ(moved.opaque.size(), 2u);
    int inBatch = 0, alone = 0;
    for (const RenderList::Item& item : moved.opaque)
        (item.renderers > 1 ? inBatch : alone) += item.renderers;
    EXPECT_EQ(inBatch, 3);
    EXPECT_EQ(alone, 1);

    RenderList rejoined = Settle();
    ASSERT_EQ(rejoined.opaque.size(), 1u);
    EXPECT_EQ(rejoined.opaque.front().renderers, 4);

    test.scene().Destroy(boxes[2]->gameObject());
    test.Frame();
    RenderList gone = Build();
    ASSERT_EQ(gone.opaque.size(), 1u);
    EXPECT_EQ(gone.opaque.front().renderers, 3);
    EXPECT_EQ(gone.opaque.front().mesh->triangleCount(), 3 * Primitives::Shared("box")->triangleCount());
}

// Most frames nothing changes and the batches of the last frame are kept as they are; a box
// that moved settles from its first still frame on, and an own colour takes it out at once.
TEST_F(StaticBatchesTest, AFrameLikeTheLastKeepsItsBatchesYetEveryChangeIsSeen) {
    Settle();
    long merges = batches.merges();
    RenderList same = Build();
    ASSERT_EQ(same.opaque.size(), 1u);
    EXPECT_EQ(same.opaque.front().renderers, 4);
    EXPECT_EQ(batches.merges(), merges);

    const auto lone = [](const RenderList& list) -> const RenderList::Item* {
        for (const RenderList::Item& item : list.opaque)
            if (item.renderers == 1) return &item;
        return nullptr;
    };
    boxes[1]->transform().SetPosition({1.5f, 0.5f, 14.0f});
    RenderList moved = Build();
    ASSERT_NE(lone(moved), nullptr);
    EXPECT_FALSE(lone(moved)->settling);
    RenderList still = Build();
    ASSERT_NE(lone(still), nullptr);
    EXPECT_TRUE(lone(still)->settling) << "standing still again: about to rejoin";

    Settle();
    boxes[2]->SetColor({1, 0, 0, 1});
    RenderList recoloured = Build();
    ASSERT_EQ(recoloured.opaque.size(), 2u);
    ASSERT_NE(lone(recoloured), nullptr);
    EXPECT_EQ(lone(recoloured)->color, glm::vec4(1, 0, 0, 1));
}

TEST_F(StaticBatchesTest,
       OwnColoursAreBatchedApartFarStretchesShareTheirMaterialsBatchAndWhatIsOutOfViewIsCulled) {
    boxes[0]->SetColor({1, 0, 0, 1});
    boxes[1]->SetColor({1, 0, 0, 1});
    boxes[2]->SetColor({0, 0, 1, 1});
    // Two more boxes a long way off, and two behind the camera.
    Box({0.5f, 0.0f, 14.0f + 4.0f * StaticBatches::kCellSize});
    Box({1.5f, 0.0f, 14.0f + 4.0f * StaticBatches::kCellSize});
    Box({0.5f, 0.0f, -20.0f});
    Box({1.5f, 0.0f, -20.0f});

    RenderList list = Settle();
    std::vector<int> sizes;
    glm::vec4 redColour(0.0f);
    for (const RenderList::Item& item : list.opaque) {
        sizes.push_back(item.renderers);
        if (item.renderers == 2) redColour = item.color;
    }
    // Red pair, lone blue, and the wood-coloured box with the far pair in one run (the stretch
    // behind, nearest along z in the merged mesh, is culled ahead of them).
    std::multiset<int> counted(sizes.begin(), sizes.end());
    EXPECT_EQ(counted, (std::multiset<int>{1, 2, 3}));
    EXPECT_EQ(redColour, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(list.culled, 2);
}

// A member that leaves or joins has only its own stretch of the world merged again; the other
// stretches are copied as they were and end up exactly as a fresh merge of the same members.
TEST_F(StaticBatchesTest, OnlyTheStretchAMemberLeavesOrJoinsIsMergedAgain) {
    std::vector<MeshRenderer*> far;
    for (int i = 0; i < 3; ++i)
        far.push_back(Box({static_cast<float>(i) + 0.5f, 0.0f, 14.0f + 4.0f * StaticBatches::kCellSize}));
    far[0]->mesh = Primitives::Shared("cylinder");  // a round member: the coarse copy is kept too
    Settle();
    EXPECT_EQ(batches.membersMerged(), 7);

    far[1]->transform().SetPosition({1.5f, 0.5f, 14.0f + 4.0f * StaticBatches::kCellSize});
    RenderList left = Build();
    EXPECT_EQ(batches.membersMerged(), 7 + 2) << "the far stretch without the box that moved";
    RenderList rejoined = Settle();
    EXPECT_EQ(batches.membersMerged(), 7 + 2 + 3);
    ASSERT_EQ(rejoined.opaque.size(), 1u);
    EXPECT_EQ(rejoined.opaque.front().renderers, 7);

    StaticBatches fresh;
    for (int i = 0; i < StaticBatches::kSettleFrames; ++i)
        RenderList::Build(test.scene(), 9.0f / 16.0f, reported, &fresh, 960.0f);
    RenderList expected = RenderList::Build(test.scene(), 9.0f / 16.0f, reported, &fresh, 960.0f);
    RenderList kept = RenderList::Build(test.scene(), 9.0f / 16.0f, reported, &batches, 960.0f);
    ASSERT_EQ(kept.opaque.size(), expected.opaque.size());
    for (size_t i = 0; i < kept.opaque.size(); ++i) {
        const RenderList::Item& a = kept.opaque[i];
        const RenderList::Item& b = expected.opaque[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(a.firstIndex, b.firstIndex);
        EXPECT_EQ(a.indexCount, b.indexCount);
        EXPECT_EQ(a.renderers, b.renderers);
        EXPECT_EQ(a.mesh->vertices(), b.mesh->vertices());
        EXPECT_EQ(a.mesh->normals(), b.mesh->normals());
        EXPECT_EQ(a.mesh->uvs(), b.mesh->uvs());
        EXPECT_EQ(a.mesh->triangles(), b.mesh->triangles());
    }
    // Small on screen, the far stretch draws from the coarse mesh, which holds nothing else.
    const RenderList::Item& farRun = kept.opaque.back();
    EXPECT_EQ(farRun.renderers, 3);
    EXPECT_EQ(farRun.mesh->vertexCount(),
              Primitives::ForScreenScale(Primitives::Shared("cylinder").get(), 0.0f)->vertexCount() +
                  2 * Primitives::Shared("box")->vertexCount());
}

// A material with more vertices than one merged mesh holds fills several, stretch by stretch; a
// change in one stretch leaves the other merged meshes as they are.
TEST_F(StaticBatchesTest, AMaterialOfManyMembersFillsSeveralMergedMeshesOfWholeStretches) {
    const size_t boxVertices = Primitives::Shared("box")->vertexCount();
    const int perStretch = static_cast<int>(StaticBatches::kMaxBatchVertices / boxVertices / 2) + 1;
    std::vector<MeshRenderer*> second;
    for (int i = 0; i < perStretch; ++i) {
        float x = 0.05f * static_cast<float>(i % 100), y = 0.05f * static_cast<float>(i / 100);
        Box({x, y, 14.0f + StaticBatches::kCellSize});
        second.push_back(Box({x, y, 14.0f + 2.0f * StaticBatches::kCellSize}));
    }
    RenderList list = Settle();
    std::set<const Mesh*> meshes;
    int drawn = 0;
    for (const RenderList::Item& item : list.opaque) {
        meshes.insert(item.mesh);
        drawn += item.renderers;
        EXPECT_LE(item.mesh->vertexCount(), StaticBatches::kMaxBatchVertices);
    }
    EXPECT_EQ(drawn, 4 + 2 * perStretch);
    ASSERT_EQ(meshes.size(), 2u) << "the near stretches in one, the last in another";

    long merges = batches.merges();
    second[0]->transform().SetPosition({-0.5f, 0.0f, 14.0f + 2.0f * StaticBatches::kCellSize});
    RenderList after = Build();
    EXPECT_EQ(batches.merges(), merges + 1);
    int kept = 0;
    for (const RenderList::Item& item : after.opaque) kept += meshes.count(item.mesh) ? item.renderers : 0;
    EXPECT_EQ(kept, 4 + perStretch) << "the near stretches' merged mesh is drawn as it was";
}

TEST_F(StaticBatchesTest, TheMergedMeshIsEachMemberMovedTurnedAndScaledIntoTheWorld) {
    Transform& t = boxes[3]->transform();
    t.SetEulerAngles({0.0f, 90.0f, 0.0f});
    t.SetLocalScale({2.0f, 1.0f, 0.5f});
    glm::mat4 model = t.localToWorldMatrix();
    RenderList list = Settle();
    ASSERT_EQ(list.opaque.size(), 1u);
    const Mesh& merged = *list.opaque.front().mesh;
    const Mesh& box = *Primitives::Shared("box");
    size_t first = 3 * box.vertexCount();
    ASSERT_EQ(merged.vertexCount(), 4 * box.vertexCount());
    glm::mat3 normalMatrix = glm::mat3(glm::transpose(glm::inverse(model)));
    for (size_t i = 0; i < box.vertexCount(); ++i) {
        glm::vec3 world = glm::vec3(model * glm::vec4(box.vertices()[i], 1.0f));
        EXPECT_LT(glm::length(merged.vertices()[first + i] - world), 1e-5f) << i;
        EXPECT_LT(glm::length(merged.normals()[first + i] - normalMatrix * box.normals()[i]), 1e-5f) << i;
        EXPECT_EQ(merged.uvs()[first + i], box.uvs()[i]);
    }
    for (size_t k = 0; k < box.triangles().size(); ++k)
        EXPECT_EQ(merged.triangles()[3 * box.triangles().size() + k], box.triangles()[k] + first);
}

TEST_F(StaticBatchesTest, MembersOutOfViewAreCulledOneByOneAndTheRestDrawnInRuns) {
    // Still in the batch's stretch of the world, but off to the side of the view.
    boxes[1]->transform().SetPosition({14.5f, 0.0f, 14.0f});
    RenderList list = Settle();
    ASSERT_EQ(list.opaque.size(), 2u);
    EXPECT_EQ(list.culled, 1);
    const RenderList::Item& a = list.opaque[0].firstIndex == 0 ? list.opaque[0] : list.opaque[1];
    const RenderList::Item& b = &a == &list.opaque[0] ? list.opaque[1] : list.opaque[0];
    size_t boxIndices = Primitives::Shared("box")->triangles().size();
    EXPECT_EQ(a.mesh, b.mesh) << "one merged mesh, two runs of it";
    EXPECT_EQ(a.renderers, 1);
    EXPECT_EQ(a.indexCount, boxIndices);
    EXPECT_EQ(b.renderers, 2);
    EXPECT_EQ(b.firstIndex, 2 * boxIndices);
    EXPECT_EQ(b.indexCount, 2 * boxIndices);
}

// Members small on screen draw from the batch merged with coarse round meshes, the same
// members in the same order; boxes and near members keep their triangles.
TEST_F(StaticBatchesTest, SmallRoundMembersDrawTheirCoarseStandIns) {
    for (MeshRenderer* box : boxes) box->mesh = Primitives::Shared("cylinder");
    for (int i = 0; i < 4; ++i) {
        MeshRenderer* far = Box({static_cast<float>(i) + 0.5f, 0.0f, 200.0f});
        far->mesh = Primitives::Shared("cylinder");
    }
    const auto settle = [&](float pixelHeight) {
        for (int i = 0; i < StaticBatches::kSettleFrames; ++i)
            RenderList::Build(test.scene(), 9.0f / 16.0f, reported, &batches, pixelHeight);
        return RenderList::Build(test.scene(), 9.0f / 16.0f, reported, &batches, pixelHeight).opaque;
    };
    const size_t full = Primitives::Shared("cylinder")->triangles().size();
    // Unknown size: near and far are one run of the full mesh.
    std::vector<RenderList::Item> unsized = settle(0.0f);
    ASSERT_EQ(unsized.size(), 1u);
    EXPECT_EQ(unsized[0].renderers, 8);
    EXPECT_EQ(unsized[0].indexCount, 8 * full);

    std::vector<RenderList::Item> items = settle(960.0f);
    ASSERT_EQ(items.size(), 2u);  // near to far
    EXPECT_EQ(items[0].renderers, 4);
    EXPECT_EQ(items[1].renderers, 4);
    EXPECT_EQ(items[0].indexCount, 4 * full);
    EXPECT_NE(items[1].mesh, items[0].mesh);
    EXPECT_EQ(items[1].indexCount,
              4 * Primitives::ForScreenScale(Primitives::Shared("cylinder").get(), 0.0f)->triangles().size());
    EXPECT_LT(items[1].indexCount, 4 * full);
}
