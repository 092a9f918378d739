#pragma once

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "core/ToolIndex.h"
#include "level/LevelScript.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectElement.h"
#include "racers/PlayerBehaviour.h"
#include "racers/RaceTrace.h"
#include "racers/SwitchToolController.h"
#include "racers/ToolSwitch.h"
#include "session/AutoPlayer.h"
#include "session/GameManager.h"
#include "session/LevelManager.h"
#include "tests/support/GameScene.h"
#include "tests/support/TestEngine.h"

// A test engine with the main scene's effect rings, a level instance, the real player template
// and a row of five tool buttons wired to the tool controller as in the HUD: each button bound
// by its place, keys 1-5, a hidden tutorial hint as its first child and a highlight frame.

// The climbing wall's forward push for a racer holding the pickaxe, standing in for the
// obstacle behaviour of the wall sections.
class AutoPushVolume : public Component {
public:
    void OnTriggerEnter(Collider& other) override { Set(other, true); }
    void OnTriggerStay(Collider& other) override { Set(other, true); }
    void OnTriggerExit(Collider& other) override { Set(other, false); }

private:
    static void Set(Collider& other, bool inside) {
        if (ToolSwitch* tools = other.GetComponent<ToolSwitch>())
            tools->ActivateDeactivateForwardForce(inside && tools->currentTool.toolType == ToolType::Pickaxe);
    }
};

inline GameObject* FindNamed(GameObject& root, const std::string& name) {
    if (root.name() == name) return &root;
    for (size_t i = 0; i < root.childCount(); ++i)
        if (GameObject* found = FindNamed(*root.child(i), name)) return found;
    return nullptr;
}

class ToolRowWorld : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypesOnce();
        Resources::SetRoot(SIDELANE_SOURCE_DIR "/Resources");
        TypeRegistry::Get().Register<AutoPushVolume>("AutoPushVolume");
        GameManager::CanPlay = false;
        Random::Seed(5);
        // The effect rings of the main scene (a tool switch spawns its particle there).
        nlohmann::json managers = {{"name", "Managers"}, {"components", nlohmann::json::array()}};
        managers["components"].push_back({{"type", "GameControl"}});
        nlohmann::json authored = Resources::LoadJson("Session/Managers");
        for (const nlohmann::json& c : authored["components"])
            if (c["type"] == "ObjectPooler_Old") managers["components"].push_back(c);
        Resources::Instantiate(ObjectTemplate{"Tests/AutoManagers", "autoplay managers", managers});

        // The level instance the tool buttons switch the player of.
        GameObject* levelObject = scene().CreateObject("Level");
        levelObject->SetActive(false);
        level = levelObject->AddComponent<LevelScript>();
        level->SetEnabled(false);
        levelObject->SetActive(true);
        LevelManager::_currentLevel = level;

        // Five buttons in a row, each bound to the controller by its place, as in the HUD.
        GameObject* controllerObject = scene().CreateObject("Tools");
        controller = controllerObject->AddComponent<SwitchToolController>();
        GameObject* row = scene().CreateObject("Row");
        row->AddComponent<RectElement>();
        for (int i = 0; i < 5; ++i) {
            GameObject* button = scene().CreateObject("ToolButton" + std::to_string(i), row);
            controller->ButtonHolders.push_back(
                ButtonHolder{button->AddComponent<RectElement>(), 0, button->AddComponent<Image>(), nullptr});
            auto* click = button->AddComponent<Button>();
            click->onClick.calls = {
                BoundCall{controllerObject, "SwitchToolController", "SwitchButtonClickedAt", {i}}};
            click->keys = {std::to_string(i + 1)};
            scene().CreateObject("Hint", button)->SetActive(false);  // the first child, as in the HUD
            controller->ButtonHolders.back().selected = scene().CreateObject("Selected", button);
            controller->ButtonHolders.back().selected->SetActive(false);
            controller->buttonSprites.push_back("icon" + std::to_string(i));
            controller->buttonPressedSprites.push_back("icon" + std::to_string(i));
        }
        test.Frame();
    }
    void TearDown() override {
        GameManager::CanPlay = false;
        LevelManager::_currentLevel = nullptr;
    }

    Scene& scene() { return test.scene(); }

    PlayerBehaviour& AddPlayer(glm::vec3 position) {
        GameObject* root = Instantiate(Resources::LoadTemplate("Racers/Player"), position);
        player = root->GetComponent<PlayerBehaviour>();
        level->playerChar = player;
        return *player;
    }

    int Held() const { return RaceTrace::HeldToolIndex(*player->currentToolSwitch).value_or(-1); }

    // A static box of the track, on the ground's top at y = 0 unless placed otherwise.
    GameObject* Surface(const std::string& tag, glm::vec3 centre, glm::vec3 size,
                        GameObject* parent = nullptr) {
        GameObject* object = scene().CreateObject(tag + " surface", parent);
        object->SetTag(tag);
        object->transform().SetPosition(centre);
        object->AddComponent<BoxCollider>()->SetSize(size);
        return object;
    }

    TestEngine test{60.0};
    LevelScript* level = nullptr;
    SwitchToolController* controller = nullptr;
    PlayerBehaviour* player = nullptr;
    AutoPlayer autoplay;
};
