#include "analytics/AnalyticsManager.h"

#include "platform/core/Log.h"

void AnalyticsManager::StartEvent(int level) {
    Log::Info("Start : " + std::to_string(level + 1));
}
void AnalyticsManager::WinEvent(int level) {
    Log::Info("Win : " + std::to_string(level));
}
void AnalyticsManager::LoseEvent(int level) {
    Log::Info("Lose : " + std::to_string(level + 1));
}
