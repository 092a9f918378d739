#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/ObjectType_Old.h"
#include "core/Sounds.h"
#include "level/LevelScript.h"
#include "obstacles/InteractionEffects.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/resources/ObjectTemplate.h"
#include "pooling/ObjectPooler_Old.h"
#include "session/LevelManager.h"
#include "sound/SoundManager.h"
#include "tests/support/GameScene.h"
#include "tests/support/TestEngine.h"

// Marks the pooled effect instances of these tests: every re-activation after the first is one
// spawn, and the instance's name says which kind it is.
class EffectProbe : public Component {
public:
    struct Spawn {
        std::string kind;
        GameObject* instance;
    };
    static inline std::vector<Spawn> log;
    void OnEnable() override {
        if (seen_) log.push_back({gameObject()->name(), gameObject()});
        seen_ = true;
    }

private:
    bool seen_ = false;
};

// A scene with an effect pooler whose rings are probes, a sound registry without sounds (every
// play leaves a warning naming its key, which the tests count) and a level root.
class ObstacleWorld : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypesOnce();
        TypeRegistry::Get().Register<EffectProbe>("EffectProbe");
        EffectProbe::log.clear();
        GameObject* pooling = scene().CreateObject("Pooler");
        auto* pooler = pooling->AddComponent<ObjectPooler_Old>();
        std::vector<std::string> kinds = EnumNames<ObjectType_Old>::Get();
        for (size_t i = 0; i < kinds.size(); ++i) {
            nlohmann::json data = {{"name", kinds[i]}, {"components", {{{"type", "EffectProbe"}}}}};
            pooler->Pools.push_back({static_cast<ObjectType_Old>(i),
                                     std::make_shared<const ObjectTemplate>(ObjectTemplate{
                                         "Tests/" + kinds[i], "test template " + kinds[i], data}),
                                     2});
        }
        scene().CreateObject("Sound")->AddComponent<SoundManager>();
        GameObject* levelRoot = scene().CreateObject("Level");
        level = levelRoot->AddComponent<LevelScript>();
        level->_levelIsDone = true;  // nothing to generate
        LevelManager::_currentLevel = level;
        test.Frame();
        test.log().Clear();
    }
    void TearDown() override { LevelManager::_currentLevel = nullptr; }

    Scene& scene() { return test.scene(); }

    int Plays(Sounds key) {
        return test.log().Count("Key: " + SoundManager::KeyName(key) + " given to PlaySound");
    }
    int AllPlays() { return test.log().Count(" given to PlaySound"); }
    static std::vector<EffectProbe::Spawn> Spawns(const std::string& kind) {
        std::vector<EffectProbe::Spawn> found;
        for (const EffectProbe::Spawn& s : EffectProbe::log)
            if (s.kind == kind) found.push_back(s);
        return found;
    }

    // A racer root with its effects and a tool collider six levels below it, as in the racer
    // templates; `depth` other than 6 builds a tool whose owner the rule cannot find.
    struct ToolRig {
        GameObject* root = nullptr;
        InteractionEffects* effects = nullptr;
        GameObject* tool = nullptr;
        BoxCollider* collider = nullptr;
    };
    ToolRig MakeTool(const std::string& racerTag, const std::string& toolTag, int depth = 6) {
        ToolRig rig;
        rig.root = scene().CreateObject(racerTag == "Player" ? "Player" : "Bot");
        rig.root->SetTag(racerTag);
        rig.effects = rig.root->AddComponent<InteractionEffects>();
        GameObject* parent = rig.root;
        for (int i = 1; i < depth; ++i) parent = scene().CreateObject("Link" + std::to_string(i), parent);
        rig.tool = scene().CreateObject(toolTag + " collider", parent);
        rig.tool->SetTag(toolTag);
        rig.collider = rig.tool->AddComponent<BoxCollider>();
        rig.collider->SetTrigger(true);
        return rig;
    }

    // A frozen piece (its own kinematic body, no gravity) under a parent.
    Rigidbody* MakePiece(GameObject* parent, glm::vec3 localPosition) {
        GameObject* piece = scene().CreateObject("Piece", parent);
        piece->transform().SetLocalPosition(localPosition);
        auto* box = piece->AddComponent<BoxCollider>();
        box->SetTrigger(true);
        auto* body = piece->AddComponent<Rigidbody>();
        body->SetKinematic(true);
        body->SetUseGravity(false);
        return body;
    }

    TestEngine test{60.0};
    LevelScript* level = nullptr;
};
