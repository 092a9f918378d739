/*
 * Checks event lists that hand typed runtime arguments both to calls bound in template data and to
 * listeners added in code. The fixture registers a listener and a holder component, and Load
 * builds one object carrying both, so a binding passes through the template loader and a refusal
 * comes back as text. The tests then invoke the list or compare that text. The last test works on
 * the method's registry entry and on an untyped EventList instead.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/EventList.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/TypedEventList.h"
#include "platform/physics/BoxCollider.h"
#include "platform/resources/ObjectTemplate.h"
#include "platform/resources/Resources.h"
#include "tests/support/GameScene.h"
#include "tests/support/TestEngine.h"

namespace {

// Receives what a typed list passes.
class ContactListener : public Component {
public:
    std::vector<std::string> heard;
    void Touched(Collider& other) { heard.push_back("touched " + other.name()); }
    void TouchedAt(Collider& other, GameObject& where) {
        heard.push_back("touched " + other.name() + " at " + where.name());
    }
    // Throws in the middle of a list, so a test can see that the calls after it still run.
    void Broken(Collider&) { throw MissingReference("nothing to break"); }
    // Takes an int, which neither typed list passes, so it serves as the mismatched binding and as
    // the method called with a written argument.
    void Count(int n) { heard.push_back("count " + std::to_string(n)); }
};

// Holds the lists as a component's fields, so that data can bind them.
class ListHolder : public Component {
public:
    TypedEventList<Collider> onTouch;
    TypedEventList<Collider, GameObject> onTouchAt;
    void Fields(FieldVisitor& visit) override {
        // The name given here is the key used in the template's fields, and it is also what load
        // errors start with, as in "onTouch[0].method".
        visit("onTouch", onTouch);
        visit("onTouchAt", onTouchAt);
    }
};

class TypedEventListTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypesOnce();
        // The strings are the names that bindings in data use. They need not match the C++ names,
        // but a binding with an unregistered method name is refused.
        TypeRegistry::Get()
            .Register<ContactListener>("ContactListener")
            .Method("Touched", &ContactListener::Touched)
            .Method("TouchedAt", &ContactListener::TouchedAt)
            .Method("Broken", &ContactListener::Broken)
            .Method("Count", &ContactListener::Count);
        TypeRegistry::Get().Register<ListHolder>("ListHolder");
    }
    // Loads a holder bound to a listener in the same template; returns the error text or "".
    std::string Load(const nlohmann::json& onTouch, ListHolder** holder = nullptr) {
        // Holder and listener sit on the same object, whose id "relay" is what the calls from Call
        // refer to, so the object's data refers to itself.
        nlohmann::json data = {
            {"name", "Relay"},
            {"id", "relay"},
            {"components",
             {{{"type", "ListHolder"}, {"fields", {{"onTouch", onTouch}}}}, {{"type", "ContactListener"}}}}};
        try {
            GameObject* object = Resources::Instantiate(ObjectTemplate{"Tests/Relay", "relay.json", data});
            // Written only after a successful load. After a LoadError the caller's pointer keeps
            // its old value, so the returned text has to be checked first.
            if (holder) *holder = object->GetComponent<ListHolder>();
            return "";
        } catch (const LoadError& e) {
            return e.what();
        }
    }
    static nlohmann::json Call(const std::string& method) {
        return {{"target", {{"ref", "relay"}}}, {"component", "ContactListener"}, {"method", method}};
    }

    TestEngine test;
};

TEST_F(TypedEventListTest, BoundCallsGetTheRuntimeArgumentsInListOrderAndAFailingCallDoesNotStopTheRest) {
    ListHolder* holder = nullptr;
    // An ASSERT, because holder is still null if the load failed and the lines below dereference
    // it.
    ASSERT_EQ(Load(nlohmann::json::array({Call("Touched"), Call("Broken"), Call("Touched")}), &holder), "");
    GameObject* stone = test.scene().CreateObject("Stone");
    auto* box = stone->AddComponent<BoxCollider>();
    std::vector<std::string> fromCode;
    holder->onTouch.AddListener([&](Collider& c) { fromCode.push_back(c.name()); });

    holder->onTouch.Invoke(*box);
    auto* listener = holder->GetComponent<ContactListener>();
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"touched Stone", "touched Stone"}));
    EXPECT_EQ(fromCode, std::vector<std::string>{"Stone"});
    EXPECT_TRUE(test.log().Contains("error: bound call ContactListener.Broken: nothing to break"));

    // This call is added in code, with a direct object pointer in place of a "ref", and is
    // validated before the list is invoked.
    holder->onTouchAt.calls.push_back({holder->gameObject(), "ContactListener", "TouchedAt"});
    holder->onTouchAt.Validate();
    holder->onTouchAt.Invoke(*box, *holder->gameObject());
    // Only the last entry is compared, since heard still holds the two from the first Invoke.
    EXPECT_EQ(listener->heard.back(), "touched Stone at Relay");
}

TEST_F(TypedEventListTest, ABindingThatDoesNotFitTheListIsALoadErrorNamingTheField) {
    struct Case {
        nlohmann::json calls;
        // Matched as a substring, so a case may leave out the start of the full error text.
        std::string message;
    };
    // The method itself fits the list here, so the written "args" are the only reason for the
    // refusal.
    nlohmann::json withArgs = Call("Touched");
    withArgs["args"] = nlohmann::json::array({1});
    const Case cases[] = {
        {nlohmann::json::array({Call("Count")}),
         "onTouch[0].method: ContactListener.Count takes (int), this list passes (Collider)"},
        {nlohmann::json::array({Call("TouchedAt")}),
         "takes (Collider, GameObject), this list passes (Collider)"},
        {nlohmann::json::array({Call("Missing")}),
         "onTouch[0].method: ContactListener has no bindable method \"Missing\""},
        {nlohmann::json::array({withArgs}), "onTouch[0].args: no such field"},
    };
    for (const Case& c : cases) {
        std::string error = Load(c.calls);
        EXPECT_NE(error.find("relay.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// A method whose parameters only the engine supplies cannot be bound with written arguments.
TEST_F(TypedEventListTest, ARuntimeArgumentMethodRefusesWrittenArguments) {
    const TypeInfo* type = TypeRegistry::Get().Find("ContactListener");
    const MethodInfo* touched = type->FindMethod("Touched");
    ASSERT_NE(touched, nullptr);
    ASSERT_EQ(touched->params.size(), 1u);
    ContactListener listener;
    // A JSON value cannot stand in for a Collider, so the direct call is refused before Touched
    // runs and nothing is added to heard.
    EXPECT_THROW(touched->invoke(listener, {nlohmann::json::object()}), BindError);

    EventList clicks;
    clicks.calls.push_back({nullptr, "ContactListener", "Touched", {}});
    EXPECT_THROW(clicks.Validate(), FieldError) << "a click passes no collider";

    // Methods with written arguments keep working as before.
    type->FindMethod("Count")->invoke(listener, {3});
    // The JSON number 3 reaches Count as an int. The single entry also shows that the refused
    // Touched call left no trace.
    EXPECT_EQ(listener.heard, std::vector<std::string>{"count 3"});
}

}  // namespace
