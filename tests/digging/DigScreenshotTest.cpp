#include <gtest/gtest.h>

#include <string>

#include "platform/render/Bitmap.h"
#include "tests/support/Commands.h"

namespace {

glm::vec3 Colour(const Bitmap& b, int x, int y) {
    return glm::vec3(b.At(x, y)) / 255.0f;
}

// A slab 6 m wide and 4 m high standing across the view 7 m ahead of the camera, its face toward
// it; a digger comes down from above in its middle and stops 2 m up: the brush cuts a slot from
// the top down to there.
const char* kScene = R"({"objects": [
  {"name": "Eye", "tag": "MainCamera", "position": [0, 2, -7],
   "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
  {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
  {"name": "Sky", "components": [{"type": "RenderSettings", "fields": {"skyMaterial": "Materials/Sky", "fog": false, "heightFog": false}}]},
  {"name": "Trunk", "id": "trunk", "position": [-3, 0, 0],
   "components": [{"type": "DestructibleTrunkFaceRenderer", "fields": {"brushMaterial": "Materials/DigBrush"}},
                  {"type": "DestructibleTrunk", "fields": {"faceMaterial": "Materials/DigGround", "edgeMaterial": "Materials/DigEdge",
                   "blockSize": 1, "resolutionX": 6, "resolutionY": 4, "depth": 1}}]},
  {"name": "Rig", "components": [{"type": "Animator", "fields": {"defaultState": "Down", "states": [{"name": "Down", "clip":
     {"duration": 0.4, "tracks": [{"path": "Digger", "property": "localPosition", "keys": [[0, [0, 6, 0]], [0.4, [0, 2, 0]]]}]}}]}}],
   "children": [{"name": "Digger", "id": "digger", "position": [0, 6, 0]}]},
  {"name": "DigLayer", "id": "layer",
   "components": [{"type": "DigLayerScript", "fields": {"clipper": {"ref": "layer"}, "Anchor": {"ref": "anchor"}}},
                  {"type": "DigLayerTrigger", "fields": {"myDigLayerScript": {"ref": "layer"}, "trans": {"ref": "digger"}}},
                  {"type": "RuntimeCircleClipper", "fields": {"diameter": 2, "segmentCount": 16, "Anchor": {"ref": "anchor"},
                   "AnchorChild": {"ref": "child"}, "DestructibleMyTrunk": {"ref": "trunk"}, "DestructibleMyTrunks": [{"ref": "trunk"}]}}],
   "children": [{"name": "Anchor", "id": "anchor"}, {"name": "AnchorChild", "id": "child"}]}
]})";

}  // namespace

TEST(DigScreenshotTest, TheFaceShowsTheSkyWhereTheBrushPassedAndGroundBesideIt) {
    if (!HaveXvfb()) SKIP_OR_FAIL_IN_CI("xvfb-run is not installed (tools/install-deps.sh installs it)");
    SceneShot dig = ShootSceneText(kScene, "dig-slot.png", "0.7");
    ASSERT_EQ(dig.game.exitCode, 0) << dig.game.output;
    EXPECT_EQ(dig.game.output.find("error"), std::string::npos) << dig.game.output;

    const Bitmap& b = dig.picture;
    ASSERT_EQ(b.width, 540);
    // The face's brown on either side of the slot and below it; the sky in the slot, above the
    // brush's last place.
    glm::vec3 left = Colour(b, 60, 400), right = Colour(b, 480, 400), below = Colour(b, 270, 680);
    glm::vec3 slot = Colour(b, 270, 400), sky = Colour(b, 270, 100);
    for (glm::vec3 face : {left, right, below}) {
        EXPECT_GT(face.x, face.z + 0.2f) << "brown ground";
    }
    EXPECT_GT(slot.z, slot.x) << "the sky shows through the slot";
    EXPECT_LT(glm::length(slot - sky), 0.35f);
}
