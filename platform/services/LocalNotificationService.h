#pragma once

#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/services/NotificationPlatform.h"

// The local-notification service as a component of the scene: the game creates notifications
// through it and hands them back to be scheduled. It works on the run's platform layer once
// initialised; without one (or before Initialize) it creates nothing.
class LocalNotificationService : public Component {
public:
    void Initialize(const std::vector<NotificationChannel>& channels);
    bool initialized() const { return platform_ != nullptr; }

    // nullopt when the service is not initialised or has no platform layer.
    std::optional<GameNotification> CreateNotification() const;
    // Null when the service is not initialised.
    PendingNotification* ScheduleNotification(const GameNotification& notification);
    // The platform layer; null when the service is not initialised.
    NotificationPlatform* Platform() const { return platform_; }

private:
    NotificationPlatform* platform_ = nullptr;
};
