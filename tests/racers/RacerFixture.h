#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/ToolIndex.h"
#include "platform/animation/Animator.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/ObjectTemplate.h"
#include "pooling/ObjectPooler_Old.h"
#include "racers/CharacterBehaviour.h"
#include "racers/ToolSwitch.h"
#include "session/GameManager.h"
#include "tests/support/GameScene.h"
#include "tests/support/TestEngine.h"

// Sits on the pooled effect templates of these tests: every spawn re-activates an instance, so
// each start is one spawn (plus the one of its creation).
class SpawnProbe : public Component {
public:
    struct Start {
        GameObject* instance;
        double realtime;
    };
    static inline std::vector<Start> starts;
    void OnEnable() override { starts.push_back({gameObject(), Time::clock().realtime}); }
};

inline TemplateRef MakeTemplate(const std::string& name, nlohmann::json data) {
    return std::make_shared<const ObjectTemplate>(
        ObjectTemplate{"Tests/" + name, "test template " + name, std::move(data)});
}

inline void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A racer built in code: a root with the main body, a box collider, the tool holder with five
// tool models (each with its own body and a renderer) and the racer component.
struct TestRacer {
    GameObject* root = nullptr;
    CharacterBehaviour* racer = nullptr;
    ToolSwitch* tools = nullptr;
    Rigidbody* body = nullptr;
    Animator* finishAnim = nullptr;

    GameObject* tool(int index) const { return tools->tools.at(static_cast<size_t>(index)).toolObj.get(); }
    ToolType held() const { return tools->currentTool.toolType; }
    template <class T>
    T& as() const {
        return dynamic_cast<T&>(*racer);
    }
};

// A test engine with an effect pooler whose switch and coin rings are made of probes, and
// helpers to build racers and volumes.
class RacerWorld : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypesOnce();
        TypeRegistry::Get().Register<SpawnProbe>("SpawnProbe");
        SpawnProbe::starts.clear();
        GameManager::CanPlay = false;
        GameObject* object = scene().CreateObject("Pooler");
        pooler = object->AddComponent<ObjectPooler_Old>();
        TemplateRef probe =
            MakeTemplate("Spark", {{"name", "Spark"}, {"components", {{{"type", "SpawnProbe"}}}}});
        pooler->Pools = {{ObjectType_Old::SwitchParticle, probe, switchRing},
                         {ObjectType_Old::CoinParticle, probe, 3}};
    }
    void TearDown() override { GameManager::CanPlay = false; }

    Scene& scene() { return test.scene(); }

    template <class B>
    TestRacer MakeRacer(const std::string& name, const std::string& tag, glm::vec3 position,
                        const std::function<void(TestRacer&)>& configure = {}) {
        static const char* kNames[] = {"Shoes", "Axe", "Hammer", "Pickaxe", "Oar"};
        TestRacer r;
        r.root = scene().CreateObject(name);
        r.root->SetActive(false);  // fields are set before the components wake
        r.root->SetTag(tag);
        r.root->transform().SetPosition(position);
        r.body = r.root->AddComponent<Rigidbody>();
        r.body->SetUseGravity(false);
        r.root->AddComponent<BoxCollider>();
        r.tools = r.root->AddComponent<ToolSwitch>();
        for (int i = 0; i < ToolIndex::Count; ++i) {
            GameObject* tool = scene().CreateObject(kNames[i], r.root);
            auto* toolRb = tool->AddComponent<Rigidbody>();
            toolRb->SetUseGravity(false);
            r.tools->tools.push_back(
                ToolObject{*ToolIndex::TypeOf(i), tool, toolRb, {tool->AddComponent<MeshRenderer>()}});
        }
        GameObject* figure = scene().CreateObject("Figure", r.root);
        r.finishAnim = figure->AddComponent<Animator>();
        r.finishAnim->states = {AnimatorState{"Dance", nullptr, 1.0f, std::nullopt}};
        r.racer = r.root->AddComponent<B>();
        r.racer->currentToolSwitch = r.tools;
        r.racer->mainRb = r.body;
        r.racer->FinishAnim = r.finishAnim;
        if (configure) configure(r);
        r.root->SetActive(true);
        return r;
    }

    // A static box volume with a tag; `trigger` makes it a trigger volume.
    GameObject* MakeVolume(const std::string& tag, glm::vec3 position, glm::vec3 size, bool trigger) {
        GameObject* volume = scene().CreateObject(tag + " volume");
        volume->SetTag(tag);
        volume->transform().SetPosition(position);
        auto* box = volume->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        return volume;
    }

    // The spawns recorded since the probes were made (each instance's own creation excluded).
    std::vector<SpawnProbe::Start> Spawns() const {
        std::vector<SpawnProbe::Start> spawns;
        std::vector<GameObject*> seen;
        for (const SpawnProbe::Start& start : SpawnProbe::starts) {
            if (std::find(seen.begin(), seen.end(), start.instance) == seen.end())
                seen.push_back(start.instance);
            else
                spawns.push_back(start);
        }
        return spawns;
    }

    int switchRing = 2;
    TestEngine test{60.0};
    ObjectPooler_Old* pooler = nullptr;
};
