#pragma once

#include "platform/core/Component.h"

// Settings shared by a whole UI subtree: opacity multiplies down the hierarchy, and a group that
// is not interactable (or lets raycasts through) makes every button below it so. A disabled
// group has no effect.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;  // 0 transparent, 1 opaque
    bool interactable = true;
    // False makes the subtree transparent to the pointer: it neither hits nor blocks.
    bool blocksRaycasts = true;

    void Fields(FieldVisitor& visit) override;
    void Awake() override;

    void SetAlpha(float value);
    void SetInteractable(bool value) { interactable = value; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts = value; }

    // The opacity its subtree is drawn with: this group's alpha times that of every enabled
    // group above it (only those above when this group is disabled).
    float EffectiveAlpha() const;

    // What the enabled groups on the object and its ancestors say for it.
    static float AlphaAt(const GameObject& object);
    static bool InteractableAt(const GameObject& object);
    static bool BlocksRaycastsAt(const GameObject& object);
};
