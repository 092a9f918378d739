/*
 * Lists the button's fields for a visitor and runs onClick from Click, but only when
 * IsInteractable finds nothing that blocks it.
 */
#include "platform/ui/Button.h"

#include "platform/core/Fields.h"
#include "platform/ui/CanvasGroup.h"

void Button::Fields(FieldVisitor& visit) {
    visit("interactable", interactable);
    visit("onClick", onClick);
    visit("keys", keys);
}

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::InteractableAt(*gameObject());
}

void Button::Click() {
    if (IsInteractable()) onClick.Invoke();
}
