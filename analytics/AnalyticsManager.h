#pragma once

#include <string>

#include "core/Singleton.h"

// The fan-out of level events. The SDKs and the studio server are wired in by the analytics
// work; the info line of every level event is written from now on.
class AnalyticsManager : public Singleton<AnalyticsManager> {
public:
    void StartEvent(int level);
    void WinEvent(int level);
    void LoseEvent(int level);

    void Fields(FieldVisitor& visit) override {
        visit("_gameName", _gameName);
        visit("_gameVersion", _gameVersion);
    }

private:
    std::string _gameName;
    std::string _gameVersion;
};
