#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectElement.h"
#include "platform/ui/Text.h"

// Lays the HUD out for the shape of the screen. A portrait screen keeps the authored layout. A
// landscape one matches the canvas by its height, so that the whole portrait layout fits
// top to bottom, and moves the tool buttons out of the bottom middle, where the player's racer
// runs, into a column at the left edge: the shown buttons top to bottom in row order, centred on
// the column's anchor, the column scaled up so that the buttons keep a thumb's size.
class LandscapeLayout : public Component {
public:
    Ref<Canvas> canvas;
    float landscapeMatchWidthOrHeight = 1.0f;
    Ref<RectElement> toolRow;
    std::vector<Ref<RectElement>> toolButtons;
    glm::vec2 landscapeRowAnchor{0.0f, 0.55f};
    glm::vec2 landscapeRowPosition{200.0f, 0.0f};
    float landscapeButtonStep = 232.0f;  // between button centres, in the column's own units
    float landscapeRowScale = 1.3f;
    // A lit button's arrow ("Hint/HintArrow") points down at it from above in the portrait row;
    // in the column that spot is the next button up, so it points at it from the right.
    glm::vec2 landscapeArrowPosition{200.0f, 0.0f};
    std::string landscapeArrowText = "\u25c0";

    // A screen wider than it is high is landscape.
    static bool IsLandscape(glm::ivec2 screenSize) { return screenSize.x > screenSize.y; }

    void Start() override;
    // Before the frame is drawn, so that a resized window is laid out in the frame it shows.
    void LateUpdate() override;
    // Lays the HUD out for a screen of that many pixels.
    void Apply(glm::ivec2 screenSize);

    void Fields(FieldVisitor& visit) override;

private:
    struct Placement {
        glm::vec2 anchorMin, anchorMax, position;
        glm::vec3 scale;
    };
    float _portraitMatch = 0.0f;
    Placement _portraitRow{};
    std::vector<glm::vec2> _portraitButtons;
    struct Arrow {
        RectElement* rect = nullptr;
        Text* text = nullptr;
        glm::vec2 position{0.0f};
        std::string portraitText;
    };
    std::vector<Arrow> _arrows;
    bool _remembered = false;

    void RememberPortrait();
    void PlaceArrows(bool landscape);
};
