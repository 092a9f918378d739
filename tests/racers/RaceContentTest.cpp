/*
 * Loads the authored JSON and templates, brings them to life in a test engine and compares the
 * resulting objects with tables kept in the tests. AuthoredComponent picks single components out
 * of a file, and InstantiateManagers uses it to build a small managers object with the real pool
 * entries, so effects can spawn without the full session. Depth and IsUnder walk parent links to
 * check the hierarchy. The per-tool tables are read by tool index, so a change to the order of
 * tools or to a collider tag has to be made there too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/ToolIndex.h"
#include "platform/animation/Animator.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/Resources.h"
#include "pooling/ObjectPooler_Old.h"
#include "racers/EnemyBehaviour.h"
#include "racers/PlayerBehaviour.h"
#include "racers/SpeedBoost.h"
#include "racers/SpeedBosstTrigger.h"
#include "racers/SwitchToolController.h"
#include "racers/ToolSpeedBoost.h"
#include "racers/ToolSwitch.h"
#include "tests/support/GameScene.h"
#include "tests/support/TestEngine.h"

// The authored content of the race: the racer templates, the effect rings of the main scene and
// the physics test track, checked for the conventions the game code relies on.

namespace {

// Returns a copy of the first component of that type, so the result outlives the loaded document.
// If there is none, the result is a JSON null.
nlohmann::json AuthoredComponent(const std::string& file, const std::string& type) {
    nlohmann::json authored = Resources::LoadJson(file);
    for (const nlohmann::json& c : authored["components"])
        if (c["type"] == type) return c;
    return nullptr;
}

// Counts the steps up to root: 0 for root itself, 1 for its direct child. If root is not an
// ancestor the walk ends at the top and still gives a number, so the result means something only
// for objects below root.
int Depth(const GameObject& object, const GameObject& root) {
    int depth = 0;
    for (const GameObject* o = &object; o && o != &root; o = o->parent()) ++depth;
    return depth;
}

// An object counts as being under itself, so a renderer placed directly on a tool's model object
// passes.
bool IsUnder(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o == &ancestor) return true;
    return false;
}

class RaceContentTest : public ::testing::Test {
protected:
    // The types are registered before any template is instantiated, and the resource root is fixed
    // to the source tree so that the result does not depend on the working directory.
    void SetUp() override {
        RegisterGameTypesOnce();
        Resources::SetRoot(SIDELANE_SOURCE_DIR "/Resources");
    }

    // GameControl is given no fields here, while the pooler gets its authored ones, so the rings
    // under test are those of the main scene.
    GameObject* InstantiateManagers() {
        nlohmann::json managers = {{"name", "Managers"}, {"components", nlohmann::json::array()}};
        managers["components"].push_back({{"type", "GameControl"}});
        managers["components"].push_back(AuthoredComponent("Session/Managers", "ObjectPooler_Old"));
        return Resources::Instantiate(ObjectTemplate{"Tests/RaceManagers", "race managers", managers});
    }

    TestEngine test{60.0};
};

// One row per racer template: where it is, the tag its root must have, whether it is a bot, and
// the material its torso must use.
struct RacerCase {
    const char* path;
    const char* tag;
    bool bot;
    const char* bodyMaterial;
};

TEST_F(RaceContentTest, RacerTemplatesFollowTheToolAndChildConventions) {
    InstantiateManagers();
    // Only the names of the start and finish animations are read from these fields. They are then
    // looked up in each racer's animators, so renaming a state on one side alone makes the test
    // fail.
    nlohmann::json control = AuthoredComponent("Session/Managers", "GameControl")["fields"];
    // The tag of each tool's colliders and the reaction of its speed component, by tool index.
    const char* kColliderTags[] = {"shoe", "Axe", "hammer", "Untagged", "oar"};
    // The shoes have no such component, hence the empty first entry. The pickaxe has one although
    // its colliders are untagged, so the two tables cannot be derived from each other.
    const std::optional<ToolSpeedBoost::Tool> kSpeedTools[] = {
        std::nullopt, ToolSpeedBoost::Tool::Axe, ToolSpeedBoost::Tool::Hammer, ToolSpeedBoost::Tool::PickAxe,
        ToolSpeedBoost::Tool::Oar};
    const RacerCase cases[] = {{"Racers/Player", "Player", false, "Materials/RacerBody"},
                               {"Racers/Bot", "enemy", true, "Materials/RacerBot"}};
    float x = 0.0f;
    for (const RacerCase& c : cases) {
        SCOPED_TRACE(c.path);
        // The first racer stays in the scene while the second is checked, so x moves on by 5 each
        // time, to 5 and then 10, to keep them apart.
        GameObject* root = Instantiate(Resources::LoadTemplate(c.path), glm::vec3(x += 5.0f, 0.75f, 0));
        test.Frame();
        EXPECT_EQ(root->tag(), c.tag);
        auto* racer = root->GetComponent<CharacterBehaviour>();
        ASSERT_NE(racer, nullptr);
        // Together the two casts require exactly one of the classes: a bot must not also be a
        // player, and a player must not also be a bot.
        EXPECT_EQ(dynamic_cast<EnemyBehaviour*>(racer) != nullptr, c.bot);
        EXPECT_EQ(dynamic_cast<PlayerBehaviour*>(racer) != nullptr, !c.bot);
        EXPECT_EQ(racer->isBot, c.bot);
        EXPECT_EQ(racer->mainRb.get(), root->GetComponent<Rigidbody>());
        ToolSwitch* tools = root->GetComponent<ToolSwitch>();
        ASSERT_EQ(racer->currentToolSwitch.get(), tools);
        EXPECT_EQ(tools->rb.get(), racer->mainRb.get());
        ASSERT_NE(root->GetComponent<SpeedBoost>(), nullptr);
        EXPECT_EQ(root->GetComponent<SpeedBoost>()->playerRb.get(), racer->mainRb.get());

        // Child 0 is the point the leader marker tracks on a bot, child 2 the camera's on the player.
        ASSERT_GE(root->childCount(), 3u);
        EXPECT_EQ(root->child(0)->name(), "Tracked");
        EXPECT_EQ(root->child(2)->name(), "CameraPoint");

        for (Animator* anim : {racer->StartAnim.get(), racer->FinishAnim.get()}) {
            ASSERT_NE(anim, nullptr);
            for (const char* state : {"Idle", "Ready", "Run", "Dance"})
                EXPECT_NE(anim->FindState(state), nullptr) << state;
            EXPECT_NE(anim->FindState(control["startLevelAnim"].get<std::string>()), nullptr);
            EXPECT_NE(anim->FindState(control["finishLevelAnim"].get<std::string>()), nullptr);
        }
        MeshRenderer* torso = root->Find("Figure/Body/Torso")->GetComponent<MeshRenderer>();
        EXPECT_EQ(torso->sharedMaterial->path(), c.bodyMaterial) << "player and bot differ in colour";

        // Asserted and not just expected, because the loop below indexes this list by tool index.
        ASSERT_EQ(tools->tools.size(), 5u);
        EXPECT_EQ(tools->currentTool.toolType, ToolType::Shoes);
        // A set drops duplicates, so finding 5 entries after the loop proves that no two tools
        // share a model.
        std::set<GameObject*> models;
        for (int i = 0; i < ToolIndex::Count; ++i) {
            SCOPED_TRACE(ToolIndex::Name(i));
            const ToolObject& tool = tools->tools[static_cast<size_t>(i)];
            EXPECT_EQ(ToolIndex::Of(tool.toolType), i) << "a tool in the place of another";
            ASSERT_TRUE(tool.toolObj);
            models.insert(tool.toolObj.get());
            // A tool's colliders move with the racer's body: that is the body a tool has.
            EXPECT_EQ(tool.toolRb.get(), racer->mainRb.get());
            EXPECT_FALSE(tool.renders.empty());
            for (const Ref<MeshRenderer>& render : tool.renders) {
                ASSERT_TRUE(render);
                EXPECT_TRUE(IsUnder(*render->gameObject(), *tool.toolObj))
                    << render->name() << " is not part of the model";
            }
            // The tool is switched to before its colliders are collected, because the lookup
            // without an argument is meant for the model in use. The trigger counts after the loop
            // pass true, since by then the last tool is held and the shoes are put away.
            tools->Toolswitch(i);
            test.Frame();
            std::vector<Collider*> colliders = tool.toolObj->GetComponentsInChildren<Collider>();
            ASSERT_FALSE(colliders.empty());
            for (Collider* collider : colliders) {
                SCOPED_TRACE(collider->name());
                // The owner of a tool is found six parents up from its collider.
                EXPECT_EQ(Depth(*collider->gameObject(), *root), 6);
                EXPECT_TRUE(collider->isTrigger()) << "only the racer's body is solid";
                EXPECT_EQ(collider->attachedRigidbody(), racer->mainRb.get());
                EXPECT_EQ(collider->gameObject()->tag(), kColliderTags[i]);
                auto* speed = collider->GetComponent<ToolSpeedBoost>();
                // Compares both ways: a missing speed component fails, and so does an extra one on
                // the shoes.
                EXPECT_EQ(speed != nullptr, kSpeedTools[i].has_value());
                // Expectations do not stop the test, so this guard keeps a mismatch reported above
                // from dereferencing a null pointer or an empty optional.
                if (speed && kSpeedTools[i]) {
                    EXPECT_EQ(speed->tool, *kSpeedTools[i]);
                    EXPECT_EQ(speed->playerRb.get(), racer->mainRb.get());
                }
                // Not every collider has to carry this trigger, so here only its link is checked;
                // how many there are is checked after the loop, two for the shoes and one for the
                // oar.
                if (auto* counter = collider->GetComponent<SpeedBosstTrigger>()) {
                    EXPECT_EQ(counter->script.get(), root->GetComponent<SpeedBoost>());
                }
            }
        }
        EXPECT_EQ(models.size(), 5u);
        EXPECT_EQ(tools->tools[0].toolObj->GetComponentsInChildren<SpeedBosstTrigger>(true).size(), 2u)
            << "a shoe pair";
        EXPECT_EQ(tools->tools[4].toolObj->GetComponentsInChildren<SpeedBosstTrigger>(true).size(), 1u);
    }
    // The tool button highlighted at a level's start is the one of the player template's tool.
    EXPECT_EQ(SwitchToolController::HeldToolOf(*Resources::LoadTemplate("Racers/Player")), ToolType::Shoes);
}

TEST_F(RaceContentTest, TheMainScenesEffectRingsHoldOneBurstPerKind) {
    nlohmann::json pools = AuthoredComponent("Session/Managers", "ObjectPooler_Old")["fields"]["Pools"];
    // The position in this list is cast back to the enum further down, which works only while the
    // names are in value order, starting at 0 and without gaps.
    std::vector<std::string> kinds = EnumNames<ObjectType_Old>::Get();
    // A multiset keeps repeats, so a kind configured twice counts 2 and a forgotten one 0; both
    // fail the check for exactly 1.
    std::multiset<std::string> configured;
    for (const nlohmann::json& pool : pools) {
        configured.insert(pool["typeOld"].get<std::string>());
        EXPECT_GE(pool["Size"].get<int>(), 1) << pool.dump();
    }
    for (const std::string& kind : kinds) EXPECT_EQ(configured.count(kind), 1u) << kind;

    InstantiateManagers();
    test.Frame();
    for (size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(kinds[k]);
        // The spawn result is used without a null check, since a kind without a ring makes
        // SpawnFromPool throw.
        GameObject* effect = ObjectPooler_Old::SpawnFromPool(static_cast<ObjectType_Old>(k),
                                                             glm::vec3(0, 1, 0), glm::quat(1, 0, 0, 0));
        test.Frame();
        ParticleSystem* burst = effect->GetComponentInChildren<ParticleSystem>();
        ASSERT_NE(burst, nullptr);
        EXPECT_FALSE(burst->looping);
        EXPECT_GT(burst->particleCount(), 0) << "a spawn bursts at once";
        // The finish's confetti comes once a race and may float down for longer.
        test.RunFor(kinds[k] == "ConfettiParticle" ? 3.0 : 1.5);
        EXPECT_EQ(burst->particleCount(), 0) << "and is over within the ring's reuse";
    }
}

TEST_F(RaceContentTest, TheTestTrackIsTaggedGeometryWithoutBehaviour) {
    GameObject* track = Instantiate(Resources::LoadTemplate("Tracks/PhysicsTest"));
    test.Frame();
    std::multiset<std::string> tags;
    // Walks the whole tree with an explicit stack, the root included. The visiting order does not
    // matter, because the tags are only counted.
    std::vector<GameObject*> pending{track};
    while (!pending.empty()) {
        GameObject* o = pending.back();
        pending.pop_back();
        for (size_t i = 0; i < o->childCount(); ++i) pending.push_back(o->child(i));
        // Only objects with a collider count, so a tag on a purely visual piece does not satisfy
        // the check below.
        if (o->GetComponent<Collider>()) tags.insert(o->tag());
        for (const auto& c : o->components()) {
            std::string type = c->typeName();
            EXPECT_TRUE(type == "BoxCollider" || type == "MeshRenderer")
                << o->name() << " carries a " << type;
        }
    }
    for (const char* tag : {"ground", "log", "Brick", "wall", "Water", "Tranbolin"})
        EXPECT_GT(tags.count(tag), 0u) << tag;
    // Looked up by name because pieces below it find this tag through their parents, so it need
    // not sit on an object with a collider and could be missing from the collected tags.
    GameObject* climb = track->Find("ClimbingWall");
    ASSERT_NE(climb, nullptr);
    EXPECT_EQ(climb->tag(), "climb");
}

}  // namespace
