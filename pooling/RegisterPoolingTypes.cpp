#include "pooling/RegisterPoolingTypes.h"

#include "platform/core/TypeRegistry.h"
#include "pooling/ObjectPooler_Old.h"

void RegisterPoolingTypes() {
    TypeRegistry::Get().Register<ObjectPooler_Old>("ObjectPooler_Old").Method("ResetPooler", &ObjectPooler_Old::ResetPooler);
}
