#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "core/ToolType.h"
#include "platform/resources/ObjectTemplate.h"
#include "platform/ui/RectElement.h"
#include "racers/ButtonHolder.h"

// The row of up to five tool buttons: which tools are offered, in which order, and what a press
// does. Sprite lists and orderList are by tool index (core/ToolIndex.h).
class SwitchToolController : public Singleton<SwitchToolController> {
public:
    float PressedScale = 1.0f;  // where a bumped button settles
    std::vector<ButtonHolder> ButtonHolders;
    std::vector<std::string> buttonSprites;
    std::vector<std::string> buttonPressedSprites;
    std::vector<int> orderList;  // display rank per tool index, lower first

    // Shows one button per listed tool, in list order (shouldBump is handed on and has no effect).
    void SwitchTools(const std::vector<int>& indexlist, bool shouldBump);
    // The click of the button whose UI element is `tr`.
    void SwitchButtonClicked(const RectElement* tr);
    // The click bound in scene data: the button is named by its place in ButtonHolders, as a bound
    // call cannot pass the button's own element.
    void SwitchButtonClickedAt(int buttonIndex);
    void SwitchPlayerTool(int toolIndex);
    // The highlight follows the tool the player's racer holds, however it was switched: the shown
    // button of that tool has its `selected` look, every other button not.
    void LateUpdate() override;
    void ShowHeldTool();

    // The type of the tool held by the ToolSwitch on the root of a racer template, read from its
    // data; none when the root has no ToolSwitch.
    static std::optional<ToolType> HeldToolOf(const ObjectTemplate& racer);

    void Fields(FieldVisitor& visit) override {
        visit("PressedScale", PressedScale);
        visit("ButtonHolders", ButtonHolders);
        visit("buttonSprites", buttonSprites);
        visit("buttonPressedSprites", buttonPressedSprites);
        visit("orderList", orderList);
    }
};
