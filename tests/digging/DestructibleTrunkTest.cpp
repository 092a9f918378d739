/*
 * Digs into block trunks with a round brush and checks the result in each form a trunk keeps it:
 * block polygons, edge mesh and collider, and the mask texture. The brush tests come first, then
 * clipping on single trunks, then the layer that moves the brush after a target frame by frame.
 * Most expected numbers follow from a brush radius of 0.6 and a default trunk of 10 by 10 blocks,
 * each 1 m wide.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "digging/DestructibleTerrainManager.h"
#include "digging/DigLayerScript.h"
#include "digging/DigLayerTrigger.h"
#include "platform/io/DataFolder.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/ImageFile.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Input.h"
#include "tests/digging/DigFixture.h"
#include "tests/support/TestEngine.h"

namespace {

// Matches all four channels exactly, so a blended edge texel would count for neither white nor
// black.
int CountTexels(const Bitmap& b, glm::u8vec4 colour) {
    int n = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) n += b.At(x, y) == colour;
    return n;
}

const glm::u8vec4 kWhite{255, 255, 255, 255};
const glm::u8vec4 kBlack{0, 0, 0, 255};

}  // namespace

TEST(DigBrushTest, TheDefaultBrushIsTenPointsClockwiseFromStraightBelow) {
    TestEngine t;
    RuntimeCircleClipper* brush = MakeBrush(t.scene());
    EXPECT_EQ(brush->clipType, ClipType::Sub);
    EXPECT_FALSE(brush->CanCalculate);
    brush->currentTouchPoint = {2.0f, 3.0f};
    brush->Build({2.0f, 3.0f});
    ASSERT_EQ(brush->vertices.size(), 10u);
    // The first point lies one radius under the centre: 3.0 - 0.6 = 2.4.
    EXPECT_EQ(brush->vertices[0], VectorEx::ToVector2i({2.0f, 2.4f}));
    for (const ClipperLib::IntPoint& p : brush->vertices) {
        glm::vec3 w = VectorEx::ToVector3f(p);
        EXPECT_NEAR(glm::length(glm::vec2(w) - glm::vec2(2.0f, 3.0f)), 0.6f, 1e-4f);
    }
    // Clockwise: from the bottom on to the left side.
    EXPECT_LT(brush->vertices[1].X, brush->vertices[0].X);
    // A convex polygon of ten points splits into 10 - 2 = 8 triangles.
    EXPECT_EQ(brush->GetMesh().triangleCount(), 8u);
    // The points step by 36 degrees from -90, so number 3 is at -90 - 3 * 36 = -198.
    EXPECT_NEAR(brush->GetMesh().normals()[3].x, std::cos(glm::radians(-198.0f)), 1e-5f);
    ClipBounds b = brush->GetBounds();
    // The box is that of the full circle, centre plus and minus 0.6. The points themselves reach
    // only about 0.57 to each side, as none of them lies straight left or right.
    EXPECT_EQ(b.lowerPoint, glm::vec2(1.4f, 2.4f));
    EXPECT_EQ(b.upperPoint, glm::vec2(2.6f, 3.6f));
}

TEST(DigBrushTest, BlocksAtRadiusPlusHalfASideAreNotTouchedAndBoxCornersCountWithoutCutting) {
    TestEngine t;
    RuntimeCircleClipper* brush = MakeBrush(t.scene());
    brush->currentTouchPoint = {0.0f, 0.0f};
    struct Case {
        glm::vec2 p;
        bool overlaps;
    };
    // The limit on each axis is 0.6 + 0.5 = 1.1 and is exclusive: 1.1 misses, 1.09 hits. The axes
    // are tested separately, so (1.05, 1.05) overlaps although it is almost 1.5 away from the
    // centre.
    for (const Case& c : {Case{{1.1f, 0.0f}, false}, Case{{0.0f, -1.1f}, false}, Case{{-1.2f, 0.5f}, false},
                          Case{{1.09f, 0.0f}, true}, Case{{0.0f, 1.05f}, true}, Case{{1.05f, 1.05f}, true}})
        EXPECT_EQ(brush->CheckBlockOverlapping(c.p, 1.0f), c.overlaps) << c.p.x << ", " << c.p.y;

    // Block (3, 3) meets only the corner of the brush's box around (2.5, 2.5): it stays whole.
    DestructibleTrunk* trunk = MakeTrunk(t.scene(), {});
    // The box reaches to 3.05 and so overlaps block (3, 3), whose nearest corner is about 0.78
    // from the centre, beyond the radius of 0.6.
    Cut(*trunk, *brush, {2.45f, 2.45f});
    EXPECT_DOUBLE_EQ(BlockArea(trunk->Block(3, 3)), 1.0);
    EXPECT_LT(BlockArea(trunk->Block(2, 2)), 1.0);
}

TEST(DestructibleTrunkTest, ATrunkStartsSolidWithWallsAroundEveryBlock) {
    TestEngine t;
    // Four columns and three rows of 0.5 m blocks, 2 m deep; the sizes and counts below follow
    // from these.
    DestructibleTrunk* trunk = MakeTrunk(t.scene(), {4, 3, 0.5f, 2.0f});
    EXPECT_EQ(trunk->width, 2.0f);
    EXPECT_EQ(trunk->height, 1.5f);
    // Clipping works on integers, here 100000 units to the metre.
    EXPECT_EQ(trunk->blockSizeScaled, 50000);
    ASSERT_EQ(trunk->blocks.size(), 12u);
    EXPECT_DOUBLE_EQ(TrunkArea(*trunk), 3.0);
    EXPECT_EQ(trunk->Block(1, 2).polygons, (ClipperLib::Paths{trunk->BlockSquare(1, 2)}));
    // Block (1, 2) starts at x = 1 * 0.5 and y = 2 * 0.5; z = 2 is the trunk's depth.
    EXPECT_EQ(trunk->Block(1, 2).subVertices[3], glm::vec3(0.5f, 1.0f, 2.0f));
    // Each block has its four corners at two depths, which makes 8 vertices, and two triangles for
    // each of its four walls, which makes 8 triangles. The collider holds the same walls as
    // indices, 8 * 3 = 24 a block, with one part per block.
    EXPECT_EQ(trunk->edgeMesh->vertexCount(), 12u * 8u);
    EXPECT_EQ(trunk->edgeMesh->triangleCount(), 12u * 8u);
    ASSERT_TRUE(trunk->collider);
    EXPECT_EQ(trunk->collider->triangles().size(), 12u * 24u);
    EXPECT_EQ(trunk->collider->parts().size(), 12u);
    EXPECT_EQ(trunk->collider->gameObject()->layer(), 4);
    EXPECT_EQ(trunk->collider->gameObject()->name(), "EdgeVisual");
    ASSERT_TRUE(trunk->faceMaterialMesh);
    EXPECT_EQ(trunk->faceMaterialMesh->material()->GetTexture("_MaskTex"),
              trunk->renderer->GetRenderTexture());
    EXPECT_EQ(trunk->faceMesh->triangles(), (std::vector<std::uint32_t>{0, 1, 3, 3, 1, 2}));
}

TEST(DestructibleTrunkTest, CuttingTwiceChangesNothingAndAddRefillsOnlyTheBlockSquares) {
    TestEngine t;
    DestructibleTrunk* trunk = MakeTrunk(t.scene(), {});
    RuntimeCircleClipper* brush = MakeBrush(t.scene());
    Cut(*trunk, *brush, {5.3f, 4.7f});
    double once = TrunkArea(*trunk);
    // The cut is a decagon of ten triangles, each 0.6 * 0.6 * sin(36) / 2, about 1.058 in all, so
    // roughly 98.942 remain. It lies wholly inside the trunk, but spreads over several blocks.
    EXPECT_NEAR(once, 100.0 - 0.6 * 0.6 * 10 * std::sin(glm::radians(36.0)) / 2, 1e-4);
    Cut(*trunk, *brush, {5.3f, 4.7f});
    EXPECT_DOUBLE_EQ(TrunkArea(*trunk), once);

    // Filling over whole blocks leaves exactly their squares.
    DestructibleTrunk* solid = MakeTrunk(t.scene(), {}, "Solid");
    // Part of this brush reaches past block (2, 2) into its neighbours. Their squares are full
    // already, so the total staying at 100 shows that a fill adds no overlapping area.
    Cut(*solid, *brush, {2.5f, 2.5f}, ClipType::Add);
    EXPECT_EQ(solid->Block(2, 2).polygons.size(), 1u);
    EXPECT_DOUBLE_EQ(BlockArea(solid->Block(2, 2)), 1.0);
    EXPECT_DOUBLE_EQ(TrunkArea(*solid), 100.0);

    // And a fill along the cut brings the ground back.
    Cut(*trunk, *brush, {5.3f, 4.7f}, ClipType::Add);
    EXPECT_NEAR(TrunkArea(*trunk), 100.0, 1e-9);
}

TEST(DestructibleTrunkTest, ABlockCutInTwoKeepsTwoPolygonsWithWalls) {
    TestEngine t;
    DestructibleTrunk* trunk = MakeTrunk(t.scene(), {2, 2});
    // The band sticks out above and below the trunk, so it cuts right through block (0, 0) and
    // leaves two strips, each 0.4 wide and 1 high: 0.8 in area.
    PolygonClip band({{0.4f, -1.0f}, {0.4f, 3.0f}, {0.6f, 3.0f}, {0.6f, -1.0f}});
    trunk->ExecuteClip(band, ClipType::Sub);
    const DestructibleBlock& block = trunk->Block(0, 0);
    ASSERT_EQ(block.polygons.size(), 2u);
    for (const ClipperLib::Path& p : block.polygons) EXPECT_EQ(p.size(), 4u);
    // Each remaining polygon gets walls of its own: 2 * 8 vertices and 2 * 24 indices.
    EXPECT_EQ(block.subVertices.size(), 16u);
    EXPECT_EQ(block.subTriangles.size(), 48u);
    EXPECT_NEAR(BlockArea(block), 0.8, 1e-9);
    EXPECT_DOUBLE_EQ(BlockArea(trunk->Block(1, 0)), 1.0);
}

TEST(DestructibleTrunkTest, TheOriginFollowsTheYawTable) {
    TestEngine t;
    GameObject* parent = t.scene().CreateObject("Section");
    parent->transform().SetPosition({10.0f, 0.0f, 0.0f});
    struct Case {
        float yaw;
        float x;
    };
    // With the parent at x 10 and the trunk at local x 2, the expected values equal 10 plus the
    // local x taken once, twice, three times and twice for the four quarter turns. A yaw outside
    // the table gives an x of 0, while y stays 1 throughout.
    for (const Case& c : {Case{0, 12}, Case{90, 14}, Case{180, 16}, Case{270, 14}, Case{45, 0}}) {
        TrunkSetup setup;
        setup.parent = parent;
        setup.position = {2.0f, 1.0f, 0.0f};
        setup.yaw = c.yaw;
        DestructibleTrunk* trunk = MakeTrunk(t.scene(), setup);
        EXPECT_EQ(trunk->Origin(), glm::vec2(c.x, 1.0f)) << "yaw " << c.yaw;
        EXPECT_NEAR(trunk->transform().eulerAngles().y, c.yaw, 1e-3f) << "the rotation is given back";
    }
}

TEST(DestructibleTrunkTest, AShapeRightOfTheTrunkChangesAndDrawsNothingAndOneOverTheLeftEdgeCutsColumnZero) {
    TestEngine t;
    DestructibleTrunk* trunk = MakeTrunk(t.scene(), {});
    RuntimeCircleClipper* brush = MakeBrush(t.scene());
    std::uint64_t edgeVersion = trunk->edgeMesh->version();
    // The brush's box starts at 10.7 - 0.6 = 10.1, just past the trunk's right edge at 10.
    Cut(*trunk, *brush, {10.7f, 5.0f});
    EXPECT_DOUBLE_EQ(TrunkArea(*trunk), 100.0);
    EXPECT_EQ(trunk->edgeMesh->version(), edgeVersion) << "a stop skips the edge mesh";
    EXPECT_EQ(CountTexels(trunk->renderer->GetRenderTexture()->ReadPixels(), kWhite), 1024 * 1024);

    // This box runs from -0.5 to 0.7: partly off the trunk, and short of column 1, which begins at
    // 1.
    Cut(*trunk, *brush, {0.1f, 5.0f});
    EXPECT_LT(BlockArea(trunk->Block(0, 5)), 1.0);
    EXPECT_DOUBLE_EQ(BlockArea(trunk->Block(1, 5)), 1.0);
}

TEST(DestructibleTrunkTest, TheMaskIsMadeWhiteOnceAndShowsTheCut) {
    TestEngine t;
    DestructibleTrunk* trunk = MakeTrunk(t.scene(), {});
    auto mask = trunk->renderer->GetRenderTexture();
    EXPECT_EQ(mask->width(), 1024);
    RuntimeCircleClipper* brush = MakeBrush(t.scene());
    Cut(*trunk, *brush, {5.0f, 5.0f});
    EXPECT_EQ(trunk->renderer->GetRenderTexture(), mask) << "the same texture, not cleared again";
    Bitmap texels = mask->ReadPixels();
    // The mask has 1024 / 10 = 102.4 texels to the metre, so the brush centre falls on texel 512.
    // Texel 580 is about 0.66 m above it, just outside the radius.
    EXPECT_EQ(texels.At(512, 512), kBlack);
    EXPECT_EQ(texels.At(512, 580), kWhite);
    EXPECT_EQ(texels.At(10, 10), kWhite);
    // The decagon's area, in texels of a 10 m trunk.
    double area = 10 * 0.36 * std::sin(glm::radians(36.0)) / 2 * (1024.0 / 10) * (1024.0 / 10);
    // About 11094 texels; the 3 percent leave room for those the outline only partly covers.
    EXPECT_NEAR(CountTexels(texels, kBlack), area, area * 0.03);

    Cut(*trunk, *brush, {5.0f, 5.0f}, ClipType::Add);
    EXPECT_EQ(CountTexels(mask->ReadPixels(), kWhite), 1024 * 1024);
}

TEST(DestructibleTrunkTest, HoldingSpaceWritesTheMaskIntoTheDataFolder) {
    TestEngine t;
    TempFolder folder;
    // Has to be set before the frame with the key held, since the picture goes into the current
    // data folder.
    DataFolder::SetCurrent(folder.path());
    DestructibleTrunk* trunk = MakeTrunk(t.scene(), {});
    RuntimeCircleClipper* brush = MakeBrush(t.scene());
    Cut(*trunk, *brush, {5.0f, 2.5f});
    t.Frame();
    // A frame without the key writes nothing, so the file read below comes from the key press.
    EXPECT_FALSE(std::filesystem::exists(folder / "DigMask.png"));
    Input::PressKey("space");
    t.Frame();
    Input::ReleaseKey("space");
    // Put back before the assertions, so that a failing one can't leave later tests with this
    // folder.
    DataFolder::SetCurrent({});
    Bitmap picture = ImageFile::ReadPng(folder / "DigMask.png");
    ASSERT_EQ(picture.width, 1024);
    // Top row first, as every picture: the cut a quarter of the way up lies low in it.
    EXPECT_EQ(picture.At(512, 768), kBlack);
    EXPECT_EQ(picture.At(512, 256), kWhite);
}

// Wires up a layer, trigger and brush by hand and follows them through a whole life: start,
// digging after a moving target, stop, restart and destruction along with the section.
TEST(DigLayerTest, ATurnedTrunkGetsTheBrushTurnedBackAboutItsPivotAndTheLayerDigsUntilItEnds) {
    TestEngine t;
    Scene& scene = t.scene();
    // A turned trunk sits at local x 0 of its holder: its origin is then the holder's x.
    GameObject* slab = scene.CreateObject("Slab");
    slab->transform().SetPosition({5.0f, 0.0f, 3.0f});
    TrunkSetup setup;
    setup.parent = slab;
    setup.yaw = 90.0f;
    DestructibleTrunk* trunk = MakeTrunk(scene, setup);

    GameObject* target = scene.CreateObject("Digger");
    // Local (2.5, 1, 0) of the turned trunk: +x of the trunk runs along world -z.
    target->transform().SetPosition({5.0f, 1.0f, 0.5f});
    GameObject* holder = scene.CreateObject("Section");
    GameObject* layerObject = scene.CreateObject("DigLayer", holder);
    // The object stays inactive until all references are set, so the components are first
    // activated with complete wiring.
    layerObject->SetActive(false);
    GameObject* anchor = scene.CreateObject("Anchor", layerObject);
    GameObject* anchorChild = scene.CreateObject("AnchorChild", layerObject);
    // The layer comes first, so that the brush digs where the anchor is in this frame.
    auto* layer = layerObject->AddComponent<DigLayerScript>();
    auto* trigger = layerObject->AddComponent<DigLayerTrigger>();
    auto* brush = layerObject->AddComponent<RuntimeCircleClipper>();
    brush->Anchor = anchor;
    brush->AnchorChild = anchorChild;
    brush->DestructibleMyTrunk = trunk;
    brush->DestructibleMyTrunks = {trunk};
    layer->clipper = brush;
    layer->Anchor = anchor;
    trigger->myDigLayerScript = layer;
    trigger->trans = target;
    layerObject->SetActive(true);

    t.Frame();
    EXPECT_EQ(layerObject->transform().parent(), nullptr) << "the layer stands on its own";
    EXPECT_TRUE(layer->CanCalculate);
    EXPECT_TRUE(brush->CanCalculate);
    // The target is 3.0 - 0.5 = 2.5 along the trunk from its pivot; added to the origin's x of 5
    // that gives 7.5. The brush therefore works in the unturned trunk's coordinates, and the cut
    // falls in column 2.
    EXPECT_NEAR(brush->currentTouchPoint.x, 7.5f, 1e-4f);
    EXPECT_NEAR(brush->currentTouchPoint.y, 1.0f, 1e-4f);
    EXPECT_LT(BlockArea(trunk->Block(2, 1)), 1.0);
    EXPECT_DOUBLE_EQ(BlockArea(trunk->Block(5, 1)), 1.0);

    // The brush follows the target every frame.
    target->transform().SetPosition({5.0f, 1.0f, -2.5f});
    t.Frame();
    EXPECT_NEAR(brush->currentTouchPoint.x, 10.5f, 1e-4f);
    EXPECT_LT(BlockArea(trunk->Block(5, 1)), 1.0);

    // EndLayer stops at once: the next frame neither moves the anchor nor clips.
    layer->EndLayer();
    EXPECT_FALSE(brush->CanCalculate);
    glm::vec3 held = anchor->transform().position();
    double area = TrunkArea(*trunk);
    // Would put the brush 7.5 along the trunk, over solid ground, so a clip that still ran would
    // change the area.
    target->transform().SetPosition({5.0f, 1.0f, -4.5f});
    t.Frame();
    EXPECT_EQ(anchor->transform().position(), held);
    EXPECT_DOUBLE_EQ(TrunkArea(*trunk), area);

    // The layer goes with the section it was placed in, when its level is destroyed.
    layer->StartLayer(target);
    Ref<GameObject> layerRef = layerObject;
    Destroy(holder);
    Destroy(slab);
    t.Frames(3);
    EXPECT_FALSE(layerRef);
    EXPECT_EQ(t.log().Count("error: "), 0);
}

TEST(DigLayerTest, MissingReferencesAreLoggedOnceAndNothingIsDug) {
    TestEngine t;
    RuntimeCircleClipper* brush = MakeBrush(t.scene());
    // The brush has no anchor or trunk assigned here. Switching it on makes it meet the gap in
    // each of the three frames, yet a single error may be logged.
    brush->CanCalculate = true;
    t.Frames(3);
    EXPECT_EQ(t.log().Count("error: "), 1);

    // An absent trunk in the list must be tolerated; the test passes this step if the call
    // returns.
    DestructibleTerrainManager::Instance().Clip(*brush, ClipType::Sub, {Ref<DestructibleTrunk>()});
}
