/*
 * Enters the digging components in the shared type registry. Each string is the name that data
 * uses for the type, so it must stay in step with that data.
 */
#include "digging/RegisterDiggingTypes.h"

#include "digging/DestructibleTrunk.h"
#include "digging/DestructibleTrunkFaceRenderer.h"
#include "digging/DigLayerScript.h"
#include "digging/DigLayerTrigger.h"
#include "digging/DigStartTrigger.h"
#include "digging/RuntimeCircleClipper.h"
#include "platform/core/TypeRegistry.h"

void RegisterDiggingTypes() {
    TypeRegistry& types = TypeRegistry::Get();
    types.Register<RuntimeCircleClipper>("RuntimeCircleClipper");
    types.Register<DestructibleTrunkFaceRenderer>("DestructibleTrunkFaceRenderer");
    types.Register<DestructibleTrunk>("DestructibleTrunk");
    // EndLayer can be bound by name; StartLayer, which needs a target, is called from code.
    types.Register<DigLayerScript>("DigLayerScript").Method("EndLayer", &DigLayerScript::EndLayer);
    types.Register<DigLayerTrigger>("DigLayerTrigger");
    types.Register<DigStartTrigger>("DigStartTrigger");
}
