#pragma once

#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/resources/ObjectTemplate.h"
#include "racers/CharacterBehaviour.h"
#include "racers/PlayerBehaviour.h"

class ThemeList;

// A level instance: its placed track, its racers and the finishing order. A template that
// arrives with _levelIsDone set is a ready-made level: nothing is generated for it.
class LevelScript : public Component {
public:
    Ref<GameObject> _start;
    Ref<GameObject> levelEnd;
    Ref<GameObject> _player;
    Ref<GameObject> _levelRoadParent;
    int _levelLenght = 0;
    bool _levelIsDone = false;
    Ref<PlayerBehaviour> playerChar;
    std::vector<Ref<CharacterBehaviour>> botChars;
    ThemeList* currentTheme = nullptr;
    std::vector<Ref<CharacterBehaviour>> finishedChars;
    std::vector<TemplateRef> levelData;
    std::function<void()> onLevelGenerated;

    void Start() override;
    ThemeList* GetLevelTheme() const { return currentTheme; }

    void Fields(FieldVisitor& visit) override {
        visit("_start", _start);
        visit("levelEnd", levelEnd);
        visit("_player", _player);
        visit("_levelRoadParent", _levelRoadParent);
        visit("_levelLenght", _levelLenght);
        visit("_levelIsDone", _levelIsDone);
        visit("playerChar", playerChar);
        visit("botChars", botChars);
        visit("levelData", levelData);
    }
};
