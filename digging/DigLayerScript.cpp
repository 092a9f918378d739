/*
 * Runs a dig layer between StartLayer and EndLayer, which switch this script and its clipper
 * together. While on, Update moves the anchor to the target.
 */
#include "digging/DigLayerScript.h"

#include "digging/RuntimeCircleClipper.h"

void DigLayerScript::Fields(FieldVisitor& visit) {
    visit("clipper", clipper);
    visit("Anchor", Anchor);
}

void DigLayerScript::Start() {
    if (Transform* parent = transform().parent()) {
        // The parent must be noted before SetParent clears it.
        placedUnder_ = parent->gameObject();
        placed_ = true;
    }
    transform().SetParent(nullptr, true);
}

void DigLayerScript::Update() {
    // placed_ tells a lost parent from a layer that never had one, which lives on.
    if (placed_ && !placedUnder_) {
        EndLayer();
        placed_ = false;
        Destroy(gameObject());
        return;
    }
    if (!CanCalculate) return;
    if (Anchor && _target) Anchor->transform().SetPosition(_target->transform().position());
}

void DigLayerScript::StartLayer(GameObject* target) {
    _target = target;
    clipper.Require().CanCalculate = true;
    CanCalculate = true;
}

void DigLayerScript::EndLayer() {
    if (clipper) clipper->CanCalculate = false;
    CanCalculate = false;
}
