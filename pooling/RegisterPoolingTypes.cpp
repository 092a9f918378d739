/*
 * Enters three pooling components in the shared type registry, two of them with methods that can
 * be found by name.
 */
#include "pooling/RegisterPoolingTypes.h"

#include "platform/core/TypeRegistry.h"
#include "pooling/ObjectPoolModule.h"
#include "pooling/ObjectPooler_Old.h"
#include "pooling/Poolable.h"

void RegisterPoolingTypes() {
    TypeRegistry& types = TypeRegistry::Get();
    types.Register<ObjectPooler_Old>("ObjectPooler_Old")
        .Method("ResetPooler", &ObjectPooler_Old::ResetPooler);
    types.Register<ObjectPoolModule>("ObjectPoolModule")
        .Method("ResetAllPools", &ObjectPoolModule::ResetAllPools)
        .Method("DestroyAllPools", &ObjectPoolModule::DestroyAllPools);
    // Listed without methods, so this entry offers no ReturnToPool to bind.
    types.Register<Poolable>("Poolable");
}
