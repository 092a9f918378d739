#include "obstacles/RegisterObstacleTypes.h"

#include "platform/core/TypeRegistry.h"

void RegisterObstacleTypes() {
}
