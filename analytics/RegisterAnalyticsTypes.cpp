/*
 * Makes both managers known to the type registry by name; only the analytics manager also exposes
 * methods, one for each level event.
 */
#include "analytics/RegisterAnalyticsTypes.h"

#include "analytics/AnalyticsManager.h"
#include "analytics/NotificationManager.h"
#include "platform/core/TypeRegistry.h"

void RegisterAnalyticsTypes() {
    TypeRegistry::Get()
        .Register<AnalyticsManager>("AnalyticsManager")
        .Method("StartEvent", &AnalyticsManager::StartEvent)
        .Method("WinEvent", &AnalyticsManager::WinEvent)
        .Method("LoseEvent", &AnalyticsManager::LoseEvent);
    TypeRegistry::Get().Register<NotificationManager>("NotificationManager");
}
