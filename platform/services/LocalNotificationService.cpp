/*
 * Forwards notification calls to the platform layer that Initialize picks up, with a null
 * platform_ marking the service as not ready.
 */
#include "platform/services/LocalNotificationService.h"

void LocalNotificationService::Initialize(const std::vector<NotificationChannel>& channels) {
    // When Current gives null, the service stays uninitialised.
    platform_ = NotificationPlatform::Current();
    if (platform_) platform_->Initialize(channels);
}

std::optional<GameNotification> LocalNotificationService::CreateNotification() const {
    if (!platform_) return std::nullopt;
    return GameNotification{};
}

PendingNotification* LocalNotificationService::ScheduleNotification(const GameNotification& notification) {
    if (!platform_) return nullptr;
    return &platform_->Schedule(notification);
}
