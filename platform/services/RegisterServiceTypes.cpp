/*
 * Registers one service component type, so the registry knows it by name.
 */
#include "platform/services/RegisterServiceTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/services/LocalNotificationService.h"

void RegisterServiceTypes() {
    TypeRegistry::Get().Register<LocalNotificationService>("LocalNotificationService");
}
