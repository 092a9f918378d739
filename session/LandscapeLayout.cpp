/*
 * Switches the HUD between its authored portrait layout and a landscape one, again on each
 * LateUpdate. The first Apply records the authored values before it moves anything, and each later
 * one either writes those back or computes the column from the buttons active at that moment.
 * Window resizes and buttons turned on or off therefore need no notice, but positions that other
 * code gives these elements are overwritten in the next LateUpdate.
 */
#include "session/LandscapeLayout.h"

#include "platform/render/Renderer.h"

void LandscapeLayout::Fields(FieldVisitor& visit) {
    visit("canvas", canvas);
    visit("landscapeMatchWidthOrHeight", landscapeMatchWidthOrHeight);
    visit("toolRow", toolRow);
    visit("toolButtons", toolButtons);
    visit("landscapeRowAnchor", landscapeRowAnchor);
    visit("landscapeRowPosition", landscapeRowPosition);
    visit("landscapeButtonStep", landscapeButtonStep);
    visit("landscapeRowScale", landscapeRowScale);
    visit("landscapeArrowPosition", landscapeArrowPosition);
    visit("landscapeArrowText", landscapeArrowText);
}

void LandscapeLayout::Start() {
    Apply(Renderer::Current().outputSize());
}

void LandscapeLayout::LateUpdate() {
    Apply(Renderer::Current().outputSize());
}

void LandscapeLayout::RememberPortrait() {
    // Must succeed only once: a second recording in landscape would take the column's values for
    // the authored ones, and portrait could not be restored.
    if (_remembered) return;
    _remembered = true;
    if (canvas) _portraitMatch = canvas->matchWidthOrHeight;
    if (toolRow)
        _portraitRow = {toolRow->anchorMin, toolRow->anchorMax, toolRow->anchoredPosition,
                        toolRow->transform().localScale()};
    for (const Ref<RectElement>& button : toolButtons) {
        // A null button still gets an entry, because Apply pairs _portraitButtons[i] with
        // toolButtons[i]. The arrow list has no such pairing and simply leaves out buttons without
        // one.
        _portraitButtons.push_back(button ? button->anchoredPosition : glm::vec2(0.0f));
        GameObject* arrow = button ? button->gameObject()->Find("Hint/HintArrow") : nullptr;
        RectElement* rect = arrow ? arrow->GetComponent<RectElement>() : nullptr;
        if (!rect) continue;
        Text* text = arrow->GetComponent<Text>();
        _arrows.push_back({rect, text, rect->anchoredPosition, text ? text->text : std::string()});
    }
}

void LandscapeLayout::PlaceArrows(bool landscape) {
    for (Arrow& arrow : _arrows) {
        arrow.rect->anchoredPosition = landscape ? landscapeArrowPosition : arrow.position;
        if (arrow.text) arrow.text->text = landscape ? landscapeArrowText : arrow.portraitText;
    }
}

void LandscapeLayout::Apply(glm::ivec2 screenSize) {
    RememberPortrait();
    bool landscape = IsLandscape(screenSize);
    if (canvas) canvas->matchWidthOrHeight = landscape ? landscapeMatchWidthOrHeight : _portraitMatch;
    if (!toolRow) return;
    PlaceArrows(landscape);
    if (!landscape) {
        toolRow->anchorMin = _portraitRow.anchorMin;
        toolRow->anchorMax = _portraitRow.anchorMax;
        toolRow->anchoredPosition = _portraitRow.position;
        toolRow->transform().SetLocalScale(_portraitRow.scale);
        for (size_t i = 0; i < toolButtons.size(); ++i)
            if (toolButtons[i]) toolButtons[i]->anchoredPosition = _portraitButtons[i];
        return;
    }
    // Both anchors at one point pin the row there instead of stretching it with its parent.
    toolRow->anchorMin = toolRow->anchorMax = landscapeRowAnchor;
    toolRow->anchoredPosition = landscapeRowPosition;
    toolRow->transform().SetLocalScale(glm::vec3(landscapeRowScale, landscapeRowScale, 1.0f));
    // The level shows as many buttons as its track calls for; they stack without gaps.
    int shown = 0;
    for (const Ref<RectElement>& button : toolButtons)
        if (button && button->gameObject()->activeSelf()) ++shown;
    int k = 0;
    for (const Ref<RectElement>& button : toolButtons) {
        if (!button || !button->gameObject()->activeSelf()) continue;
        // Spreads the shown buttons evenly around the anchor. With a step of 232, three buttons
        // get -232, 0 and 232, and two get -116 and 116. Inactive buttons take no k, so they leave
        // no gap.
        float offset = (static_cast<float>(k) - static_cast<float>(shown - 1) / 2.0f) * landscapeButtonStep;
        button->anchoredPosition = glm::vec2(0.0f, offset);
        ++k;
    }
}
