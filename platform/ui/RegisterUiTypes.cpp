/*
 * Gives the type registry six UI components by string name and attaches callable methods to four
 * of them. Each chain of Method calls extends the type registered at its start.
 */
#include "platform/ui/RegisterUiTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectElement.h"
#include "platform/ui/Text.h"

void RegisterUiTypes() {
    TypeRegistry& registry = TypeRegistry::Get();
    registry.Register<Canvas>("Canvas");
    registry.Register<RectElement>("RectElement");
    // The strings are what callers look up, so renaming a C++ method changes only the pointer
    // here, while changing a string breaks its users.
    registry.Register<Image>("Image")
        .Method("SetFillAmount", &Image::SetFillAmount)
        .Method("SetSprite", &Image::SetSprite)
        .Method("SetColor", &Image::SetColor);
    registry.Register<Text>("Text").Method("SetText", &Text::SetText);
    registry.Register<CanvasGroup>("CanvasGroup")
        .Method("SetAlpha", &CanvasGroup::SetAlpha)
        .Method("SetInteractable", &CanvasGroup::SetInteractable)
        .Method("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);
    registry.Register<Button>("Button")
        .Method("Click", &Button::Click)
        .Method("SetInteractable", &Button::SetInteractable);
}
