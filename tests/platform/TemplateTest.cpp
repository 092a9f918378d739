/*
 * Tests how templates, JSON files that describe an object with its components and children, become
 * live objects. The fixture registers its own component types and writes files into a temporary
 * folder that serves as the resource root; LoadTemplate then reads a file and Instantiate builds
 * it. The recurring question is where references end up: one to an object inside the template or
 * tree must point into the new copy, and one to an object outside must stay as it is. The later
 * tests cover bound calls, error messages, the template cache and scene loads that fail while
 * another scene runs.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/EventList.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"
#include "platform/resources/Resources.h"
#include "tests/support/CopyRecord.h"
#include "tests/support/TestEngine.h"

namespace {

// Has one field for each kind of value under test: numbers, text, a vector, references to an
// object and to a component, and lists. The awakes counter is shared by all instances and tells
// whether hooks ran at all.
struct TestPart : Component {
    static inline int awakes = 0;

    int count = 0;
    float speed = 0.0f;
    std::string label;
    glm::vec3 offset{0.0f};
    Ref<GameObject> target;
    Ref<TestPart> partner;
    std::vector<Ref<GameObject>> chain;
    std::vector<int> numbers;
    // Left out of Fields, so neither a template nor a copy can set it; a true value can come only
    // from this instance's own Awake.
    bool targetSetAtAwake = false;

    // The names given here are the keys under "fields" in the JSON, and error messages use them
    // too, as in TestPart.speed.
    void Fields(FieldVisitor& visit) override {
        visit("count", count);
        visit("speed", speed);
        visit("label", label);
        visit("offset", offset);
        visit("target", target);
        visit("partner", partner);
        visit("chain", chain);
        visit("numbers", numbers);
    }
    void Awake() override {
        ++awakes;
        targetSetAtAwake = static_cast<bool>(target);
    }
};

// Has no Fields of its own, so hits and lastWhy are not carried over to a copy. The bound call
// test relies on that.
struct TestLamp : Component {
    int hits = 0;
    std::string lastWhy;
    // Called by name through an EventList, with the arguments taken from the "args" list in the
    // JSON.
    void Hit(int amount, std::string why) {
        hits += amount;
        lastWhy = std::move(why);
    }
};

struct TestButton : Component {
    EventList onClick;
    void Fields(FieldVisitor& visit) override { visit("onClick", onClick); }
};

// Plain pointers let a whole list be compared at once, with nullptr standing in the place of an
// empty reference.
std::vector<GameObject*> Chain(const TestPart& part) {
    std::vector<GameObject*> objects;
    for (const Ref<GameObject>& ref : part.chain) objects.push_back(ref.get());
    return objects;
}

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The types have to be known before a template that names them is loaded.
        TypeRegistry::Get().Register<TestPart>("TestPart");
        // Method makes Hit reachable by name; a bound call to a name that was not registered is a
        // load error, as the BadCall case shows.
        TypeRegistry::Get().Register<TestLamp>("TestLamp").Method("Hit", &TestLamp::Hit);
        TypeRegistry::Get().Register<TestButton>("TestButton");
        // The counter is static and would otherwise carry over from the test before.
        TestPart::awakes = 0;
        // The root refers to "wheel" and "body", which come later in the file, so references can
        // be resolved only once the whole tree is known. Body refers back to the root, which makes
        // a loop.
        files.Write("Parts/Car.json", R"({
            "name": "Car", "id": "car",
            "components": [{"type": "TestPart", "fields": {
                "count": 4, "speed": 12.5, "label": "red", "offset": [1, 2, 3], "numbers": [7, 8],
                "target": {"ref": "wheel"}, "partner": {"ref": "body"},
                "chain": [{"ref": "wheel"}, {"ref": "car"}, null]}}],
            "children": [
                {"name": "Wheel", "id": "wheel", "position": [1, 0, 2]},
                {"name": "Body", "id": "body", "components": [{"type": "TestPart", "fields": {"target": {"ref": "car"}}}]}
            ]})");
        // The root's id is "hub" while its name is "Wheel": references go by id and Find goes by
        // name. Hub and rim point at each other, so a mix-up between two wheels shows up in either
        // direction.
        files.Write("Parts/Wheel.json", R"({
            "name": "Wheel", "id": "hub",
            "components": [{"type": "TestPart", "fields": {"count": 1, "target": {"ref": "rim"}}}],
            "children": [{"name": "Rim", "id": "rim", "components": [{"type": "TestPart", "fields": {
                "label": "steel", "target": {"ref": "hub"}, "chain": [{"ref": "hub"}, {"ref": "rim"}]}}]}]})");
    }

    // The order of these three matters: root needs the path of files, and as members are destroyed
    // in reverse, the engine goes before the folder does.
    TempFolder files;
    ResourceRoot root{files.path()};
    TestEngine test;

    Scene& scene() { return test.scene(); }
    GameObject* Make(const std::string& path) { return Instantiate(Resources::LoadTemplate(path)); }
    // A null object turns into a null component here and is not dereferenced; Require deals with
    // both cases.
    static TestPart& Part(GameObject* object) {
        return Require(object ? object->GetComponent<TestPart>() : nullptr);
    }
};

TEST_F(TemplateTest, InstancesGetTheirOwnCopiesWithInternalReferencesRemapped) {
    GameObject* a = Make("Parts/Car");
    GameObject* b = Instantiate(Resources::LoadTemplate("Parts/Car"), glm::vec3(10, 0, 0));
    ASSERT_NE(a, b);

    for (GameObject* car : {a, b}) {
        SCOPED_TRACE(car == a ? "first" : "second");
        TestPart& part = Part(car);
        EXPECT_EQ(part.count, 4);
        EXPECT_FLOAT_EQ(part.speed, 12.5f);
        EXPECT_EQ(part.label, "red");
        EXPECT_EQ(part.offset, glm::vec3(1, 2, 3));
        EXPECT_EQ(part.numbers, (std::vector<int>{7, 8}));
        EXPECT_EQ(part.target.get(), car->Find("Wheel"));
        EXPECT_EQ(part.partner.get(), car->Find("Body")->GetComponent<TestPart>());
        // The null in the JSON list keeps its place as an empty reference and is not skipped.
        EXPECT_EQ(Chain(part), (std::vector<GameObject*>{car->Find("Wheel"), car, nullptr}));
        EXPECT_EQ(Part(car->Find("Body")).target.get(), car);
        EXPECT_TRUE(part.targetSetAtAwake) << "references are resolved before Awake";
    }
    EXPECT_EQ(b->transform().position(), glm::vec3(10, 0, 0));
    // The wheel's position in the file is relative to its parent: (1, 0, 2) plus the car's (10, 0,
    // 0) gives (11, 0, 2).
    EXPECT_EQ(b->Find("Wheel")->transform().position(), glm::vec3(11, 0, 2));
    // Two cars, each with a TestPart on the root and one on Body, make four calls.
    EXPECT_EQ(TestPart::awakes, 4);

    // The first car is changed and then destroyed. If the second car or the cached template shared
    // anything with it, the checks below would see 99 or a dead reference.
    Part(a).count = 99;
    Destroy(a);
    // Destroy takes effect with the frame, so one has to run before the checks.
    test.Frame();
    EXPECT_EQ(Part(b).count, 4);
    EXPECT_EQ(Part(b).target.get(), b->Find("Wheel"));
    EXPECT_EQ(Part(Make("Parts/Car")).count, 4) << "the cached template is not changed by its instances";
}

TEST_F(TemplateTest, NestedTemplatesTakeOverridesAndAreReachedByPrefixedIds) {
    // Objects of a nested template are reached through the id given where it is nested: "front" is
    // that wheel's root, whatever its own id, and "front/rim" is the rim inside. In an override,
    // "object" uses the wheel's own ids, while a "ref" uses those of the kart. The third wheel has
    // no id and so cannot be referred to, but it is built all the same.
    files.Write("Parts/Kart.json", R"({
        "name": "Kart", "id": "kart",
        "components": [{"type": "TestPart", "fields": {
            "target": {"ref": "front/rim"}, "chain": [{"ref": "front"}, {"ref": "rear/rim"}]}}],
        "children": [
            {"template": "Parts/Wheel", "id": "front", "name": "FrontWheel", "position": [0, 0, 1],
             "overrides": [
                {"object": "rim", "component": "TestPart",
                 "fields": {"label": "gold", "target": null, "chain": [{"ref": "kart"}]}},
                {"object": "hub", "component": "TestPart", "fields": {"count": 5}}]},
            {"template": "Parts/Wheel", "id": "rear", "name": "RearWheel"},
            {"template": "Parts/Wheel"}
        ]})");
    // Nests the kart twice, so ids are prefixed at two levels: "lead/front/rim" goes through the
    // convoy's id, then the kart's, to the rim.
    files.Write("Parts/Convoy.json", R"({
        "name": "Convoy",
        "components": [{"type": "TestPart", "fields": {"target": {"ref": "lead/front/rim"}}}],
        "children": [{"template": "Parts/Kart", "id": "lead"}, {"template": "Parts/Kart", "id": "tail"}]})");

    GameObject* kart = Make("Parts/Kart");
    GameObject* front = kart->Find("FrontWheel");
    GameObject* rear = kart->Find("RearWheel");
    // This wheel was given no name where it is nested, so it keeps the one from its template.
    GameObject* plain = kart->Find("Wheel");
    ASSERT_TRUE(front && rear && plain);
    EXPECT_EQ(front->transform().localPosition(), glm::vec3(0, 0, 1));

    EXPECT_EQ(Part(kart).target.get(), front->Find("Rim"));
    EXPECT_EQ(Chain(Part(kart)), (std::vector<GameObject*>{front, rear->Find("Rim")}));

    TestPart& frontRim = Part(front->Find("Rim"));
    EXPECT_EQ(frontRim.label, "gold");
    EXPECT_EQ(frontRim.target.get(), nullptr) << "an override may clear a reference";
    EXPECT_EQ(Chain(frontRim), (std::vector<GameObject*>{kart}))
        << "override references name the outer template's objects";
    // An override replaces just the fields it lists: count goes from 1 to 5, while target still
    // points to the rim as the wheel's template says.
    EXPECT_EQ(Part(front).count, 5);
    EXPECT_EQ(Part(front).target.get(), front->Find("Rim"));

    // These wheels come from the same template as the front one and must show none of its
    // overrides.
    for (GameObject* wheel : {rear, plain}) {
        TestPart& rim = Part(wheel->Find("Rim"));
        EXPECT_EQ(rim.label, "steel");
        EXPECT_EQ(rim.target.get(), wheel);
        EXPECT_EQ(Chain(rim), (std::vector<GameObject*>{wheel, wheel->Find("Rim")}));
        EXPECT_EQ(Part(wheel).count, 1);
    }

    GameObject* convoy = Make("Parts/Convoy");
    ASSERT_EQ(convoy->childCount(), 2u);
    EXPECT_EQ(Part(convoy).target.get(), convoy->child(0)->Find("FrontWheel/Rim"));
    // The second kart's reference has to end in its own front wheel, although both karts use the
    // same ids.
    EXPECT_EQ(Part(convoy->child(1)).target.get(), convoy->child(1)->Find("FrontWheel/Rim"));
}

TEST_F(TemplateTest, CloneRemapsReferencesInsideTheCopyAndKeepsOutsideOnes) {
    GameObject* garage = scene().CreateObject("Garage");
    TestPart* garagePart = garage->AddComponent<TestPart>();
    GameObject* car = Make("Parts/Car");
    car->transform().SetPosition(glm::vec3(5, 0, 5));
    // From here on the car differs from its template, so the copy shows whether Instantiate takes
    // the live state or goes back to the file.
    Part(car).count = 9;
    // Adds a fourth entry that points outside the car, next to the wheel, the car itself and the
    // empty one.
    Part(car).chain.emplace_back(garage);
    Part(car->Find("Body")).partner = garagePart;
    car->Find("Wheel")->SetActive(false);
    Part(car->Find("Body")).SetEnabled(false);

    GameObject* copy = Instantiate(car);
    ASSERT_NE(copy, car);
    EXPECT_EQ(copy->name(), "Car(Clone)");
    EXPECT_EQ(copy->transform().position(), glm::vec3(5, 0, 5));
    EXPECT_EQ(Part(copy).count, 9);
    EXPECT_EQ(Part(copy).label, "red");
    EXPECT_EQ(Part(copy).target.get(), copy->Find("Wheel"));
    EXPECT_EQ(Part(copy).partner.get(), copy->Find("Body")->GetComponent<TestPart>());
    // One list holds every case: the first two entries move to the copy, the empty one stays
    // empty, and the garage stays the garage.
    EXPECT_EQ(Chain(Part(copy)), (std::vector<GameObject*>{copy->Find("Wheel"), copy, nullptr, garage}));
    EXPECT_EQ(Part(copy->Find("Body")).target.get(), copy);
    EXPECT_EQ(Part(copy->Find("Body")).partner.get(), garagePart);
    // Whether an object is active and a component enabled belongs to the copied state as well.
    EXPECT_FALSE(copy->Find("Wheel")->activeSelf());
    EXPECT_FALSE(Part(copy->Find("Body")).enabled());
    EXPECT_EQ(Part(car).target.get(), car->Find("Wheel")) << "the original is unchanged";

    // Copies a child alone and puts it under another parent. Its target, the car, was inside the
    // tree in the copy above but is outside this one, so now it must not be remapped.
    GameObject* nested = Instantiate(car->Find("Body"), glm::vec3(0, 1, 0), std::nullopt, garage);
    EXPECT_EQ(nested->parent(), garage);
    EXPECT_EQ(nested->transform().position(), glm::vec3(0, 1, 0));
    EXPECT_EQ(Part(nested).target.get(), car) << "the original root is outside a copy of its child";

    // A child destroyed earlier in the frame is not copied; a reference to it goes with it.
    Destroy(car->Find("Wheel"));
    // The wheel is marked for destruction but still exists until the frame ends, so the copy has
    // to leave it out on its own account.
    GameObject* late = Instantiate(car);
    EXPECT_EQ(late->Find("Wheel"), nullptr);
    // The copy's target still names the original wheel, and the frame that removes the wheel is
    // what makes it read as null.
    test.Frame();
    EXPECT_EQ(Part(late).target.get(), nullptr);
}

TEST_F(TemplateTest, CloneGivesWhatBuildingTheTreesAuthoredFormGives) {
    // Two ways of copying must agree: Clone works on the live tree, and CloneBySerializing writes
    // the tree out and builds it again. The car is first loaded with cases where they could
    // differ: outside references, changed values, a nested tree, bound calls, switched-off parts
    // and an object about to go.
    GameObject* garage = scene().CreateObject("Garage");
    TestPart* garagePart = garage->AddComponent<TestPart>();
    GameObject* car = Make("Parts/Car");
    car->transform().SetPosition(glm::vec3(5, 1, 5));
    // The squares add up to 0.9125, so this rotation is not of unit length. Whatever is done about
    // that must come out the same in both copies.
    car->transform().SetRotation(glm::quat(0.9f, 0.1f, 0.3f, 0.05f));
    Part(car).chain.emplace_back(garage);
    Part(car).numbers = {1, -2, 3};
    Part(car->Find("Body")).partner = garagePart;
    Part(car->Find("Body")).SetEnabled(false);
    // Puts a tree from another template under the car, so the copy covers objects that did not
    // come from the car's own file.
    GameObject* dash = Instantiate(Resources::LoadTemplate("Parts/Wheel"), std::nullopt, std::nullopt, car);
    dash->SetName("Dash");
    GameObject* button = scene().CreateObject("Button", dash);
    // One bound call points at the root being copied and the other at an object outside it. The
    // calls are compared here and not invoked.
    button->AddComponent<TestButton>()->onClick.calls = {{car, "TestLamp", "Hit", {2, "inside"}},
                                                         {garage, "TestLamp", "Hit", {1, "outside"}}};
    car->AddComponent<TestLamp>();
    garage->AddComponent<TestLamp>();
    car->Find("Wheel")->SetActive(false);
    // Being destroyed: not copied, and a reference to it keeps pointing at the original.
    Part(dash).target = car->Find("Body");
    Destroy(car->Find("Body"));

    GameObject* shelf = scene().CreateObject("Shelf");
    shelf->SetDormant(true);
    // Both copies are made in the same frame from the same car, before Body is really gone, and
    // land under the same parent, so that a difference can come only from the way of copying.
    CopyRecord direct =
        RecordCopy(scene(), [&] { return Resources::Clone(*car, std::nullopt, std::nullopt, shelf); });
    CopyRecord written = RecordCopy(
        scene(), [&] { return Resources::CloneBySerializing(*car, std::nullopt, std::nullopt, shelf); });
    // On a mismatch both forms are printed in full, since the comparison alone would not show
    // where they part.
    EXPECT_EQ(direct.authored, written.authored) << direct.authored.dump(1) << "\n"
                                                 << written.authored.dump(1);
    EXPECT_EQ(direct.externals, written.externals);
    EXPECT_EQ(direct.madeComponents, written.madeComponents);
    ASSERT_EQ(shelf->childCount(), 2u);
    // The comparison is exact, without a tolerance: the two ways may not even round differently.
    EXPECT_EQ(shelf->child(0)->transform().rotation(), shelf->child(1)->transform().rotation());
    GameObject* copy = shelf->child(0);
    const EventList& calls = copy->Find("Dash/Button")->GetComponent<TestButton>()->onClick;
    // The first call moves to the copy because its target was the copied root; the second stays
    // with the garage.
    EXPECT_EQ(calls.calls.at(0).target.get(), copy);
    EXPECT_EQ(calls.calls.at(1).target.get(), garage);
    // Body was left out of the copy, so there is nothing to remap to and the reference stays on
    // the original, which lives until the next frame.
    EXPECT_EQ(Part(copy->Find("Dash")).target.get(), car->Find("Body"));
}

TEST_F(TemplateTest, BoundCallsReachTheTargetsOfTheirOwnCopy) {
    // Two calls on one event, with different amounts and words, show both that all of them run and
    // in what order.
    files.Write("Parts/Dash.json", R"({
        "name": "Dash",
        "children": [
            {"name": "Button", "components": [{"type": "TestButton", "fields": {"onClick": [
                {"target": {"ref": "lamp"}, "component": "TestLamp", "method": "Hit", "args": [3, "crash"]},
                {"target": {"ref": "lamp"}, "component": "TestLamp", "method": "Hit", "args": [1, "bump"]}]}}]},
            {"name": "Lamp", "id": "lamp", "components": [{"type": "TestLamp"}]}
        ]})");
    // The horn comes first in the list but refers to a lamp inside a template nested after it, so
    // a scene's references must also wait until all its objects are known.
    files.Write("Scenes/Cockpit.json", R"({"objects": [
        {"name": "Horn", "components": [{"type": "TestButton", "fields": {"onClick": [
            {"target": {"ref": "left/lamp"}, "component": "TestLamp", "method": "Hit", "args": [10, "horn"]}]}}]},
        {"template": "Parts/Dash", "id": "left", "name": "LeftDash"},
        {"template": "Parts/Dash", "id": "right", "name": "RightDash"}
    ]})");
    test.engine().LoadScene("Scenes/Cockpit");
    GameObject* left = scene().FindObjectByName("LeftDash");
    GameObject* right = scene().FindObjectByName("RightDash");
    ASSERT_TRUE(left && right);
    TestLamp& leftLamp = Require(left->Find("Lamp")->GetComponent<TestLamp>());
    TestLamp& rightLamp = Require(right->Find("Lamp")->GetComponent<TestLamp>());

    Require(right->Find("Button")->GetComponent<TestButton>()).onClick.Invoke();
    // The two calls add 3 and 1. The last word being "bump" shows that they ran in the order of
    // the file.
    EXPECT_EQ(rightLamp.hits, 4);
    EXPECT_EQ(rightLamp.lastWhy, "bump");
    // Both dashes come from the same template, so a reference resolved once for the template and
    // then shared would have hit this lamp.
    EXPECT_EQ(leftLamp.hits, 0);

    Require(scene().FindObjectByName("Horn")->GetComponent<TestButton>()).onClick.Invoke();
    EXPECT_EQ(leftLamp.hits, 10);

    // Copied when the left lamp already has 10 hits. Since hits is not a visited field, the new
    // lamp starts at 0 and ends at 0 + 3 + 1 = 4.
    GameObject* copy = Instantiate(left);
    Require(copy->Find("Button")->GetComponent<TestButton>()).onClick.Invoke();
    EXPECT_EQ(copy->Find("Lamp")->GetComponent<TestLamp>()->hits, 4) << "the copy calls its own lamp";
    EXPECT_EQ(leftLamp.hits, 10);

    // A call whose target is gone is logged and the rest of the list still runs.
    Destroy(left->Find("Lamp"));
    // After this frame the left lamp is gone, and leftLamp, a plain reference, must not be used
    // any more.
    test.Frame();
    Require(scene().FindObjectByName("Horn")->GetComponent<TestButton>()).onClick.Invoke();
    EXPECT_TRUE(
        test.log().Contains("error: bound call TestLamp.Hit: its target object is missing or destroyed"));
}

// The name also becomes the file name, so the case "Broken" is written to Bad/Broken.json and its
// message has to contain that path.
struct LoadCase {
    const char* name;
    const char* json;
    std::vector<std::string> fragments;  // what the message must name
};

// Each broken template fails with a message naming what is wrong, and leaves the scene as it was.
TEST_F(TemplateTest, LoadErrorsNameTheFileObjectAndFieldAndLeaveNothingBehind) {
    // Objects are named by their path from the root, such as "Crate/Lid", and fields by component,
    // field and position, such as TestPart.numbers[1]. The fragments are searched for one by one,
    // so the wording around them may change without breaking the test.
    const std::vector<LoadCase> cases = {
        {"Broken", R"({"name": "Crate", "components": [)", {"Bad/Broken.json", "broken JSON"}},
        {"UnknownType",
         R"({"name": "Crate", "children": [{"name": "Lid", "components": [{"type": "TestNoSuchPart"}]}]})",
         {"Bad/UnknownType.json", "object \"Crate/Lid\"", "TestNoSuchPart"}},
        {"BadValue",
         R"({"name": "Crate", "children": [{"name": "Lid", "components": [{"type": "TestPart", "fields": {"speed": "fast"}}]}]})",
         {"Bad/BadValue.json", "object \"Crate/Lid\"", "TestPart.speed", "expected a number"}},
        {"BadListItem",
         R"({"name": "Crate", "components": [{"type": "TestPart", "fields": {"numbers": [1, "two"]}}]})",
         {"Bad/BadListItem.json", "object \"Crate\"", "TestPart.numbers[1]"}},
        {"Misspelt",
         R"({"name": "Crate", "components": [{"type": "TestPart", "fields": {"sped": 3}}]})",
         {"Bad/Misspelt.json", "object \"Crate\"", "TestPart.sped", "no such field"}},
        {"UnknownRef",
         R"({"name": "Crate", "children": [{"name": "Lid", "components": [{"type": "TestPart", "fields": {"target": {"ref": "ghost"}}}]}]})",
         {"Bad/UnknownRef.json", "object \"Crate/Lid\"", "TestPart.target", "\"ghost\""}},
        {"UnknownListRef",
         R"({"name": "Crate", "id": "crate", "components": [{"type": "TestPart", "fields": {"chain": [{"ref": "crate"}, {"ref": "ghost"}]}}]})",
         {"Bad/UnknownListRef.json", "object \"Crate\"", "TestPart.chain[1]", "\"ghost\""}},
        {"RefWithoutComponent",
         R"({"name": "Crate", "id": "crate", "components": [{"type": "TestPart", "fields": {"partner": {"ref": "lid"}}}],
            "children": [{"name": "Lid", "id": "lid"}]})",
         {"Bad/RefWithoutComponent.json", "object \"Crate\"", "TestPart.partner", "\"Lid\""}},
        {"BadCall",
         R"({"name": "Crate", "components": [{"type": "TestButton", "fields": {"onClick": [
            {"target": null, "component": "TestLamp", "method": "Flash", "args": []}]}}]})",
         {"Bad/BadCall.json", "object \"Crate\"", "TestButton.onClick[0].method", "Flash"}},
        {"MissingNested",
         R"({"name": "Crate", "children": [{"template": "Parts/Nowhere"}]})",
         {"Bad/MissingNested.json", "Parts/Nowhere"}},
        {"BadOverride",
         R"({"name": "Crate", "children": [{"template": "Parts/Wheel", "overrides": [{"object": "spoke"}]}]})",
         {"Bad/BadOverride.json", "overrides[0].object", "\"spoke\""}},
        {"BadPosition",
         R"({"name": "Crate", "children": [{"name": "Lid", "position": [1, 2]}]})",
         {"Bad/BadPosition.json", "object \"Crate/Lid\"", "position"}},
        {"NameNotText", R"({"name": "Crate", "children": [{"name": 5}]})", {"Bad/NameNotText.json", "name"}},
        {"MisspeltObjectKey",
         R"({"name": "Crate", "children": [{"name": "Lid", "postion": [1, 2, 3]}]})",
         {"Bad/MisspeltObjectKey.json", "object \"Crate/Lid\"", "postion"}},
        {"MisspeltComponentKey",
         R"({"name": "Crate", "components": [{"type": "TestPart", "feilds": {"count": 1}}]})",
         {"Bad/MisspeltComponentKey.json", "object \"Crate\"", "TestPart", "feilds"}},
    };
    // Plays two parts: the content of the running scene that must stay untouched, and a parent for
    // the second attempt at each case.
    GameObject* keeper = Make("Parts/Car");
    test.Frame();
    // These three values are the state before any failure; they are compared again after each
    // attempt.
    const size_t roots = scene().roots().size();
    const size_t components = scene().components().size();
    const int awakes = TestPart::awakes;

    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = std::string("Bad/") + c.name;
        files.Write(path + ".json", c.json);
        // Each case runs once at the top of the scene and once under a live parent, as the remains
        // of a failed build could be left in either place.
        for (GameObject* parent : {static_cast<GameObject*>(nullptr), keeper}) {
            std::string message;
            try {
                // Loading and building share one try block, so it does not matter to the test
                // which of the two finds the fault.
                Instantiate(Resources::LoadTemplate(path), std::nullopt, std::nullopt, parent);
            } catch (const LoadError& e) {
                message = e.what();
            }
            ASSERT_FALSE(message.empty()) << "no LoadError";
            for (const std::string& fragment : c.fragments)
                EXPECT_NE(message.find(fragment), std::string::npos) << message;
            EXPECT_EQ(scene().roots().size(), roots);
            // A car has two children, Wheel and Body; a third would be a leftover.
            EXPECT_EQ(keeper->childCount(), 2u) << "nothing left under the parent";
            EXPECT_EQ(scene().components().size(), components);
            // Parts built before the fault was met must not have been woken either.
            EXPECT_EQ(TestPart::awakes, awakes) << "no hook ran on the half-built objects";
        }
    }
    // Runs a frame to show that the failures left nothing queued that would harm the car later.
    test.Frame();
    EXPECT_EQ(Part(keeper).target.get(), keeper->Find("Wheel"));
    EXPECT_EQ(Part(keeper).count, 4);
}

// A built scene's own file and what it nests at its top are read again only by a new load.
TEST_F(TemplateTest, ABuiltSceneLeavesTheCacheButWhatIsStillHeldStays) {
    files.Write("Parts/Lamp.json", R"({"name": "Lamp"})");
    files.Write("Scenes/Street.json",
                R"({"objects": [{"template": "Parts/Car"}, {"template": "Parts/Lamp"}, {"name": "Sun"}]})");
    // Holding this reference is what sets the lamp apart from the car: nothing holds the car's
    // template once the scene is built.
    TemplateRef held = Resources::LoadTemplate("Parts/Lamp");
    test.engine().LoadScene("Scenes/Street");
    EXPECT_TRUE(scene().FindObjectByName("Car"));
    EXPECT_TRUE(scene().FindObjectByName("Lamp"));
    EXPECT_FALSE(Resources::IsCached("Scenes/Street"));
    EXPECT_FALSE(Resources::IsCached("Parts/Car"));
    // Equal references mean the same template object, not a second one with the same content.
    EXPECT_EQ(Resources::LoadTemplate("Parts/Lamp"), held) << "one copy of what is held";

    test.engine().LoadScene("Scenes/Street");
    // Three roots and not six: the second load replaced the objects of the first.
    EXPECT_EQ(scene().roots().size(), 3u) << "loaded anew from the files";
}

TEST_F(TemplateTest, FailedSceneLoadKeepsTheRunningScene) {
    files.Write("Scenes/Good.json", R"({"objects": [{"template": "Parts/Car"}, {"name": "Sun"}]})");
    // The first object is sound and the second is not, so a loader that replaced the scene as it
    // went would already have done harm when it met the error.
    files.Write(
        "Scenes/Bad.json",
        R"({"objects": [{"template": "Parts/Car"}, {"name": "Moon", "components": [{"type": "TestNoSuchPart"}]}]})");
    test.engine().LoadScene("Scenes/Good");
    test.Frame();
    // Kept as a Ref because it turns false once the car is destroyed, which a plain pointer could
    // not tell.
    Ref<GameObject> car = scene().FindObjectByName("Car");
    ASSERT_TRUE(car);
    const int awakes = TestPart::awakes;

    // Outside a frame the error goes straight to the caller.
    EXPECT_THROW(test.engine().LoadScene("Scenes/Bad"), LoadError);
    EXPECT_TRUE(car);
    EXPECT_EQ(scene().roots().size(), 2u);
    EXPECT_EQ(test.engine().scenePath(), "Scenes/Good");
    EXPECT_EQ(TestPart::awakes, awakes);

    // Asked for during a frame, the load happens at its end; a failure is logged, not thrown.
    test.log().Clear();
    // The handler runs inside Frame, so this load is asked for in the middle of one.
    test.engine().SetInputHandler([this] { test.engine().LoadScene("Scenes/Bad"); });
    EXPECT_NO_THROW(test.Frame());
    // Taken out again, or any later frame would ask for the broken scene once more.
    test.engine().SetInputHandler(nullptr);
    EXPECT_TRUE(test.log().Contains("TestNoSuchPart"));
    EXPECT_TRUE(car);
    EXPECT_EQ(scene().roots().size(), 2u);

    test.engine().LoadScene("Scenes/Good");
    EXPECT_FALSE(car) << "a good load replaces the running scene";
    // The count is two both before and after, so it is the dead reference above that proves the
    // scene was replaced.
    EXPECT_EQ(scene().roots().size(), 2u);
}

}  // namespace
