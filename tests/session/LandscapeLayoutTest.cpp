/*
 * Projects the racer through the main camera onto the UI canvas and checks that the visible tool
 * buttons stay off it, on the canvas and apart from each other. For each set of tools the test
 * shows the buttons, applies one screen size after another to the layout, and compares rectangles
 * in canvas units with y pointing down. One scene and one layout serve the whole test, so each
 * size starts from what the previous one left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ToolIndex.h"
#include "platform/render/Camera.h"
#include "racers/PlayerBehaviour.h"
#include "racers/SwitchToolController.h"
#include "session/LandscapeLayout.h"
#include "tests/support/GameScene.h"

// The tool buttons never cover the player's racer, on portrait phones and in landscape windows,
// with as few or as many buttons as a track calls for.

namespace {
struct Rect {
    glm::vec2 min, max;
    // The comparisons are strict, so rectangles that only share an edge do not overlap: x from 0
    // to 10 and x from 10 to 20 are apart.
    bool Overlaps(const Rect& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
    bool Inside(glm::vec2 canvas) const {
        return min.x >= 0 && min.y >= 0 && max.x <= canvas.x && max.y <= canvas.y;
    }
};

// Where the racer is drawn on the canvas: its body from the feet to above the head, a little
// wider than its shoulders, through the main camera at the screen's aspect.
Rect RacerOnCanvas(const GameObject& racer, glm::ivec2 screen, glm::vec2 canvas) {
    const Camera& camera = *Camera::main();
    float aspect = static_cast<float>(screen.x) / static_cast<float>(screen.y);
    glm::vec3 feet = racer.transform().position();
    // The box starts inside out, so the first projected corner replaces both ends and the others
    // can only widen it.
    Rect box{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (float up : {0.0f, 2.2f})
        for (float side : {-0.8f, 0.8f}) {
            glm::vec3 v = camera.WorldToViewportPoint(feet + glm::vec3(side, up, 0.0f), aspect);
            // Viewport y grows upwards and canvas y downwards, hence the flip: a v.y of 0.25 on a
            // canvas 1920 high gives 1440.
            glm::vec2 p(v.x * canvas.x, (1.0f - v.y) * canvas.y);
            box.min = glm::min(box.min, p);
            box.max = glm::max(box.max, p);
        }
    return box;
}

TEST(LandscapeLayoutTest, ToolButtonsKeepClearOfTheRacerOnEveryScreenShape) {
    GameScene s;
    s.StartRace();
    s.RunFor(1.0);
    auto* layout = s.scene().FindObjectOfType<LandscapeLayout>();
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(layout->canvas && layout->toolRow);
    // Taken before the first Apply. The second tool set starts on a portrait screen right after a
    // landscape one, so the row must also come back to this position.
    const glm::vec2 authoredRow = layout->toolRow->anchoredPosition;
    const GameObject& racer = *s.level().playerChar->gameObject();
    SwitchToolController& tools = *SwitchToolController::I();

    struct Screen {
        glm::ivec2 size;
        bool landscape;
    };
    for (std::vector<int> shown : {std::vector<int>{ToolIndex::Shoes, ToolIndex::Axe},
                                   std::vector<int>{ToolIndex::Shoes, ToolIndex::Axe, ToolIndex::Hammer,
                                                    ToolIndex::Pickaxe, ToolIndex::Oar}}) {
        tools.SwitchTools(shown, false);
        for (Screen screen :
             {Screen{{540, 960}, false}, Screen{{1080, 2340}, false}, Screen{{960, 540}, true},
              Screen{{1280, 720}, true}, Screen{{2340, 1080}, true}, Screen{{1024, 768}, true}}) {
            SCOPED_TRACE(std::to_string(shown.size()) + " buttons on " + std::to_string(screen.size.x) +
                         " x " + std::to_string(screen.size.y));
            EXPECT_EQ(LandscapeLayout::IsLandscape(screen.size), screen.landscape);
            layout->Apply(screen.size);
            glm::vec2 canvas = layout->canvas->CanvasSize(glm::vec2(screen.size));
            if (screen.landscape)
                EXPECT_NEAR(canvas.y, 1920.0f, 0.5f) << "the portrait layout's whole height fits";
            else
                EXPECT_EQ(layout->toolRow->anchoredPosition, authoredRow)
                    << "portrait keeps the authored row";
            Rect racerBox = RacerOnCanvas(racer, screen.size, canvas);
            // An off-screen racer would overlap no button and let the checks below pass for
            // nothing.
            ASSERT_TRUE(racerBox.Overlaps({{0, 0}, canvas})) << "the racer is on screen";
            std::vector<Rect> buttons;
            for (const ButtonHolder& holder : tools.ButtonHolders) {
                if (!holder.buttonTransform->gameObject()->activeSelf()) continue;
                // ScreenRect gives position and size, which become the min and max corners here.
                glm::vec4 r = holder.buttonTransform->ScreenRect(canvas);
                Rect button{{r.x, r.y}, {r.x + r.z, r.y + r.w}};
                EXPECT_FALSE(button.Overlaps(racerBox)) << "tool " << holder.toolindex << " covers the racer";
                EXPECT_TRUE(button.Inside(canvas)) << "tool " << holder.toolindex << " leaves the screen";
                // Each button is compared with those before it, so each pair is checked once.
                for (const Rect& other : buttons) EXPECT_FALSE(button.Overlaps(other));
                buttons.push_back(button);
            }
            // Shows that the loop really saw the expected number of active buttons and did not
            // skip them.
            EXPECT_EQ(buttons.size(), shown.size());
        }
    }
}
}  // namespace
