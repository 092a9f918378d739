#pragma once

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "level/LevelScript.h"
#include "session/LevelManager.h"
#include "tests/support/GameScene.h"

// A track section written as test data: exit (child 0) and entry (child 1) points, a scale and
// an optional tool list.
struct SectionShape {
    std::string name;
    glm::vec3 exit{0.0f, 0.0f, 10.0f};
    glm::vec3 exitEuler{0.0f};
    glm::vec3 entry{0.0f};
    glm::vec3 scale{1.0f};
    std::optional<std::vector<int>> tools;  // a PlatformScript when set
    bool platformOnChild = false;           // the PlatformScript sits on a decor child

    explicit SectionShape(std::string n) : name(std::move(n)) {}
    SectionShape& Exit(glm::vec3 v, glm::vec3 euler = glm::vec3(0.0f)) {
        exit = v;
        exitEuler = euler;
        return *this;
    }
    SectionShape& Entry(glm::vec3 v) {
        entry = v;
        return *this;
    }
    SectionShape& Scale(glm::vec3 v) {
        scale = v;
        return *this;
    }
    SectionShape& Tools(std::optional<std::vector<int>> t, bool onChild = false) {
        tools = std::move(t);
        platformOnChild = onChild;
        return *this;
    }
};

// The main session (managers and HUD) with a level list and section pool written in the test,
// on its own resource folder searched after the game's Resources (sections go to
// "TestSections/<name>", the shell is "Levels/TestLevel").
class LevelFixture : public TestEngine {
public:
    LevelFixture();

    TempFolder data;

    void Section(const SectionShape& shape);
    // A shell "Levels/<name>" as the level shells are authored: a LevelScript and a road.
    void Shell(const std::string& name = "TestLevel");

    // Loads the scene: LevelManager with these fields (merged over the fixture's defaults), the
    // section pool with start and end, and a level list (null: no LevelMatrixHolder at all).
    void Load(const nlohmann::json& managerFields, const nlohmann::json& holderFields,
              bool withThemeChanger = true);
    // One more scene object for the next Load, beside the session.
    void Extra(const nlohmann::json& object) { extraObjects_.push_back(object); }
    // Loads a list with one level of these sections, playing that level.
    void LoadLevel(const std::vector<std::string>& sections, int playerCount = 2, int playerLane = 0);

    LevelScript& level() { return *LevelManager::_currentLevel; }
    GameManager& game() { return *GameManager::I(); }
    GameObject& road() { return *level()._levelRoadParent; }
    GameObject& levelRoot() { return *level().gameObject(); }
    // Runs until the racers are in place.
    void RunUntilDone() {
        RunUntil([this] { return LevelManager::_currentLevel && level()._levelIsDone; }, 5.0);
    }
    // The sections under a road, in placing order.
    static std::vector<GameObject*> Sections(GameObject& road);
    bool AnyError() const;
    std::string Errors() const;

private:
    std::vector<nlohmann::json> extraObjects_;
};
