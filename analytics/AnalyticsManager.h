#pragma once

#include <string>

#include "core/Singleton.h"

// Reports the start of every app session and the start, win and loss of every level to the
// analytics SDK, the social SDK and the studio's statistics server. Lives for the whole run.
class AnalyticsManager : public Singleton<AnalyticsManager> {
public:
    void Awake() override;
    void Start() override;

    void InitCallback();
    void SendSessionStart();
    void SendData(const std::string& eventName, int levelIndex);

    void StartEvent(int level);
    void WinEvent(int level);
    void LoseEvent(int level);

    void Fields(FieldVisitor& visit) override {
        visit("_gameName", _gameName);
        visit("_gameVersion", _gameVersion);
    }

private:
    enum class LevelEvent { Start, Win, Lose };
    void SendLevelEvent(LevelEvent event, int n);

    std::string _gameName;
    std::string _gameVersion;
};
