/*
 * Fixes the engine's contract for component lifecycles, frame order, deferred destruction, fault
 * isolation and scene searches. Recorder components write a line for each hook into one log owned
 * by the fixture, and the tests compare that log with the expected sequence. Hooks can also run an
 * action or throw, which lets a test create, destroy or fail objects in the middle of a frame.
 * Most tests run a frame to get Start out of the way, clear the log, act, and then run the frame
 * they examine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"
#include "platform/tween/TweenManager.h"
#include "tests/support/TestEngine.h"

namespace {

using Trail = std::vector<std::string>;

// Wraps an action so that it runs only the first time (hooks run every frame).
std::function<void()> Once(std::function<void()> action) {
    // The flag is shared because std::function copies its target; with a plain bool, each copy
    // could run the action once.
    auto done = std::make_shared<bool>(false);
    return [done, action = std::move(action)] {
        // The flag is set before the action runs, so an action that throws or comes back here is
        // not repeated.
        if (!*done) {
            *done = true;
            action();
        }
    };
}

// Writes "label.Hook" for every hook into a shared log; a hook can be made to throw or to act.
struct Recorder : Component {
    // The log is held by reference and must outlive the component, whose OnDestroy still writes to
    // it.
    Recorder(Trail& log, std::string label, std::string throwIn = {})
        : log(log), label(std::move(label)), throwIn(std::move(throwIn)) {}

    Trail& log;
    std::string label;
    std::string throwIn;
    // Keyed by the bare hook name, such as "Update", without the label.
    std::map<std::string, std::function<void()>> on;

    void Note(const std::string& hook) {
        // Logging comes first, then the action, then the throw, so a hook that fails still leaves
        // its line.
        log.push_back(label + "." + hook);
        // Looked up with find, as operator[] would add an empty entry for each hook that has no
        // action.
        if (auto it = on.find(hook); it != on.end() && it->second) it->second();
        // The default empty string matches no hook name, so such a recorder does not throw.
        if (hook == throwIn) throw std::runtime_error(label + " broke in " + hook);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Two distinct types without behaviour, so that type searches have something to tell apart.
struct Marker : Component {};
struct OtherMarker : Component {};

// Stands in for the physics world so that the world step shows in the frame order.
struct FakePhysics : PhysicsBackend {
    explicit FakePhysics(Trail& log) : log(log) {}
    Trail& log;
    void Step(float) override { log.push_back("world.Step"); }
    void DispatchContacts() override { log.push_back("world.Contacts"); }
};

class EngineTest : public ::testing::Test {
protected:
    // Runs before each test, so the same registration is repeated within one process. The
    // registered name is the one expected in the error log lines.
    void SetUp() override { TypeRegistry::Get().Register<Recorder>("TestRecorder"); }

    Trail log;  // before the engine: OnDestroy hooks write to it while the engine shuts down
    TestEngine test;

    Scene& scene() { return test.scene(); }
    // On an active object Awake and OnEnable run inside this call, before the caller can fill the
    // action map. That is why the hook to fail in is passed to the constructor.
    Recorder* Add(GameObject* object, const std::string& label, const std::string& throwIn = {}) {
        return object->AddComponent<Recorder>(log, label, throwIn);
    }
    Recorder* Make(const std::string& name, GameObject* parent = nullptr) {
        return Add(scene().CreateObject(name, parent), name);
    }
    // The log lines of one label, or of one hook (".Update").
    std::vector<std::string> Lines(const std::string& fragment) const {
        // A plain substring search, so the leading dot matters: ".Update" skips "A.LateUpdate" and
        // "A.FixedUpdate", which "Update" would match.
        std::vector<std::string> found;
        for (const std::string& line : log)
            if (line.find(fragment) != std::string::npos) found.push_back(line);
        return found;
    }
    // The log without physics step hooks, for tests about the frame hooks.
    Trail FrameHooks() const {
        Trail found;
        for (const std::string& line : log)
            if (line.find(".FixedUpdate") == std::string::npos) found.push_back(line);
        return found;
    }
    // Returns the first occurrence, or -1 when there is none. A missing line would therefore pass
    // as "earlier" in a comparison, so check for >= 0 first where that matters.
    long Index(const std::string& line) const {
        auto it = std::find(log.begin(), log.end(), line);
        return it == log.end() ? -1 : it - log.begin();
    }
};

TEST_F(EngineTest, LifecycleHooksRunInOrderFromAwakeToDestroy) {
    Recorder* a = Make("A");
    EXPECT_EQ(log, (Trail{"A.Awake", "A.OnEnable"})) << "Awake and OnEnable run when the component is added";

    test.Frame();
    test.Frame();
    ASSERT_GE(Index("A.Start"), 0);
    EXPECT_LT(Index("A.Start"), Index("A.Update"));
    // Also fails if no physics step ran, because the right side would then be -1.
    EXPECT_LT(Index("A.Start"), Index("A.FixedUpdate")) << "no physics step hook before Start";
    EXPECT_EQ(Lines(".Start").size(), 1u);
    EXPECT_EQ(Lines(".Update").size(), 2u);
    EXPECT_EQ(Lines(".LateUpdate").size(), 2u);

    log.clear();
    Destroy(a->gameObject());
    EXPECT_TRUE(log.empty()) << "destruction waits for the end of the frame";
    test.Frame();
    ASSERT_GE(log.size(), 2u);
    // Looks at the tail of the log because the frame's ordinary hooks still run before the object
    // goes.
    EXPECT_EQ(log[log.size() - 2], "A.OnDisable");
    EXPECT_EQ(log.back(), "A.OnDestroy");
    EXPECT_EQ(Lines(".Awake").size() + Lines(".OnEnable").size(), 0u);
}

TEST_F(EngineTest, OneFrameRunsItsPartsInTheDocumentedOrder) {
    test.engine().clock().fixedDeltaTime = static_cast<float>(test.frameTime());  // one physics step a frame
    // A local that the engine points to, so it has to be detached before the test returns.
    FakePhysics physics(log);
    test.engine().SetPhysics(&physics);
    test.engine().SetInputHandler([this] { log.push_back("input"); });
    test.engine().SetRenderHandler([this] { log.push_back("render"); });
    Recorder* a = Make("A");
    Recorder* doomed = Make("Doomed");
    // Uses up the Start calls, which would otherwise appear in the sequence below.
    test.Frame();

    // Requests a destruction, a routine and a delayed call from inside Update, to show where in
    // the same frame each takes effect. Once keeps later frames from repeating them.
    a->on["Update"] = Once([&] {
        Destroy(doomed->gameObject());
        a->StartRoutine([](Trail& out) -> Routine {
            co_await EndOfFrame{};
            out.push_back("routine.EndOfFrame");
        }(log));
        test.engine().tweens().DelayedCall(0.0f, [this] { log.push_back("delayed call"); });
    });
    // Started between frames, so it resumes in the examined frame, after the Update hooks.
    a->StartRoutine([](Trail& out) -> Routine {
        co_await NextFrame{};
        out.push_back("routine.NextFrame");
    }(log));
    log.clear();
    test.Frame();

    // The zero-second call made during Update still runs in this frame, before LateUpdate. Doomed
    // keeps getting hooks after its destruction is requested and goes after the end-of-frame
    // routines.
    EXPECT_EQ(log, (Trail{"A.FixedUpdate", "Doomed.FixedUpdate", "world.Step", "world.Contacts", "input",
                          "A.Update", "Doomed.Update", "routine.NextFrame", "delayed call", "A.LateUpdate",
                          "Doomed.LateUpdate", "render", "routine.EndOfFrame", "Doomed.OnDisable",
                          "Doomed.OnDestroy"}));
    // The engine belongs to the fixture and outlives the local physics object, so a pointer left
    // behind would dangle during shutdown.
    test.engine().SetPhysics(nullptr);
}

TEST_F(EngineTest, DeactivationDisablesTheSubtreeAndActivationDoesNotRestart) {
    Recorder* parent = Make("P");
    Recorder* child = Make("C", parent->gameObject());
    test.Frame();
    log.clear();

    parent->gameObject()->SetActive(false);
    // SetActive runs the hooks before it returns, parent first and then child.
    EXPECT_EQ(log, (Trail{"P.OnDisable", "C.OnDisable"}));
    EXPECT_FALSE(child->gameObject()->activeInHierarchy());
    // The child's own flag is untouched; it is inactive through its parent.
    EXPECT_TRUE(child->gameObject()->activeSelf());
    log.clear();
    test.Frames(2);
    EXPECT_TRUE(log.empty()) << "no hooks run on inactive objects";

    parent->gameObject()->SetActive(true);
    EXPECT_EQ(log, (Trail{"P.OnEnable", "C.OnEnable"}));
    test.Frame();
    EXPECT_TRUE(Lines(".Start").empty() && Lines(".Awake").empty())
        << "Awake and Start run once per component";
    EXPECT_EQ(Lines(".Update").size(), 2u);

    // A child switched off by itself stays off when its parent comes back.
    log.clear();
    child->gameObject()->SetActive(false);
    parent->gameObject()->SetActive(false);
    parent->gameObject()->SetActive(true);
    // C gets one OnDisable, from its own switch. The parent's change adds none, and no OnEnable
    // follows, as the child's own flag is still off.
    EXPECT_EQ(log, (Trail{"C.OnDisable", "P.OnDisable", "P.OnEnable"}));
}

TEST_F(EngineTest, ComponentOfAnInactiveObjectWakesOnlyWhenActivated) {
    GameObject* parent = scene().CreateObject("P");
    // The parent is off before the child and its component exist, so the component is added in an
    // inactive hierarchy.
    parent->SetActive(false);
    Recorder* sleeper = Add(scene().CreateObject("S", parent), "S");
    test.Frame();
    EXPECT_TRUE(log.empty()) << "no Awake while the object is inactive";

    parent->SetActive(true);
    // Both hooks run within SetActive, while Start waits for the next frame.
    EXPECT_EQ(log, (Trail{"S.Awake", "S.OnEnable"}));
    test.Frame();
    // Physics step lines are filtered out because their number per frame is not what is tested
    // here.
    EXPECT_EQ(FrameHooks(), (Trail{"S.Awake", "S.OnEnable", "S.Start", "S.Update", "S.LateUpdate"}));
    EXPECT_TRUE(sleeper->isActiveAndEnabled());
}

TEST_F(EngineTest, DisabledComponentStartsWhenFirstEnabled) {
    Recorder* a = Make("A");
    // Switched off before the first frame, so Awake and OnEnable have run but Start has not. It
    // stays due until a frame finds the component enabled.
    a->SetEnabled(false);
    test.Frames(2);
    EXPECT_EQ(FrameHooks(), (Trail{"A.Awake", "A.OnEnable", "A.OnDisable"}));

    a->SetEnabled(true);
    test.Frame();
    EXPECT_EQ(FrameHooks(), (Trail{"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnEnable", "A.Start",
                                   "A.Update", "A.LateUpdate"}));
}

TEST_F(EngineTest, DestroyedObjectLivesUntilTheEndOfTheFrameThenReadsAbsent) {
    Recorder* killer = Make("Killer");
    Recorder* victim = Make("Victim");
    Recorder* child = Make("Child", victim->gameObject());
    // A Ref can be asked whether its object still exists; the raw pointers must not be used once
    // the frame has destroyed it.
    Ref<GameObject> victimRef = victim->gameObject();
    Ref<Recorder> childRef = child;
    test.Frame();

    killer->on["Update"] = Once([&] {
        Destroy(victimRef);
        Destroy(victimRef);  // twice is harmless
        EXPECT_TRUE(victimRef) << "still there during the frame";
        EXPECT_TRUE(victimRef->destroyPending());
    });
    log.clear();
    test.Frame();

    EXPECT_GE(Index("Victim.Update"), 0) << "an object destroyed earlier in the frame still runs its hooks";
    EXPECT_GE(Index("Child.LateUpdate"), 0);
    // The parent's OnDestroy comes before the child's.
    EXPECT_EQ(Lines(".OnDestroy"), (Trail{"Victim.OnDestroy", "Child.OnDestroy"}));
    EXPECT_FALSE(victimRef);
    EXPECT_TRUE(victimRef == nullptr);
    EXPECT_FALSE(childRef) << "children go with their parent";
    // Access through a dead Ref throws instead of reading freed memory.
    EXPECT_THROW(victimRef->name(), MissingReference);
    // Killer is the one root left; Child was under Victim and did not count as a root.
    EXPECT_EQ(scene().roots().size(), 1u);
    EXPECT_EQ(scene().FindObjectsOfType<Recorder>().size(), 1u);
}

TEST_F(EngineTest, DestroyAndCreateDuringUpdateAreSafeAndNewComponentsStartNextFrame) {
    std::vector<Recorder*> crowd;
    for (int i = 0; i < 6; ++i) crowd.push_back(Make("N" + std::to_string(i)));
    test.Frame();

    Recorder* newcomer = nullptr;
    // The acting object sits in the middle of the update order, so the destruction reaches objects
    // already updated, itself, and others still to come. Adding 51 objects inside the loop would
    // break iteration that relied on iterators staying valid while the list grows.
    crowd[2]->on["Update"] = Once([&] {
        for (Recorder* r : crowd) Destroy(r->gameObject());               // earlier, later and itself
        for (int i = 0; i < 50; ++i) Make("Filler" + std::to_string(i));  // grows the component list
        newcomer = Make("New");
    });
    // N4's object is already due to go, so this asks for the same component twice; it must still
    // get one OnDestroy.
    crowd[3]->on["OnDestroy"] = [&] { Destroy(crowd[4]); };  // destroyed component of a dying object
    log.clear();
    test.Frame();

    // N5 comes after the destroyer in the order and still gets its Update.
    EXPECT_EQ(Lines("N5.Update").size(), 1u);
    EXPECT_EQ(Lines("New."), (Trail{"New.Awake", "New.OnEnable"}))
        << "no Start or Update in the frame it was added";
    // One for each of N0 to N5, with none doubled.
    EXPECT_EQ(Lines(".OnDestroy").size(), 6u);
    // 50 fillers plus New.
    EXPECT_EQ(scene().roots().size(), 51u);

    log.clear();
    test.Frame();
    EXPECT_EQ(Lines("New."), (Trail{"New.Start", "New.Update", "New.LateUpdate"}));
    EXPECT_TRUE(newcomer->alive());
}

TEST_F(EngineTest, DestroyRequestedInOnDestroyTakesEffectTheSameFrame) {
    Recorder* first = Make("First");
    Recorder* second = Make("Second");
    Ref<GameObject> secondRef = second->gameObject();
    // The request arrives while the end-of-frame destruction is running, so that pass has to pick
    // up entries added during it instead of leaving them for the next frame.
    first->on["OnDestroy"] = [&] { Destroy(secondRef); };
    test.Frame();

    Destroy(first->gameObject());
    test.Frame();
    EXPECT_FALSE(secondRef);
    EXPECT_TRUE(scene().roots().empty());
}

TEST_F(EngineTest, DestroyedComponentLeavesItsObject) {
    Recorder* a = Make("A");
    a->gameObject()->AddComponent<Marker>();
    Ref<Recorder> ref = a;
    GameObject* object = a->gameObject();
    test.Frame();

    // Passes the component, not its object, so the object and its Marker must survive.
    Destroy(a);
    EXPECT_EQ(object->GetComponent<Recorder>(), a) << "still found until the end of the frame";
    test.Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
    EXPECT_NE(object->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(Lines(".OnDestroy"), (Trail{"A.OnDestroy"}));
    EXPECT_EQ(scene().roots().size(), 1u);
}

// Each hook in turn throws on the first component; the second one's hook must still run.
TEST_F(EngineTest, ExceptionInAHookIsLoggedAndTheNextComponentStillRuns) {
    for (std::string hook :
         {"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate", "OnDisable", "OnDestroy"}) {
        SCOPED_TRACE(hook);
        // Both logs are emptied on each round; a line left by an earlier hook could otherwise
        // satisfy the checks.
        log.clear();
        test.log().Clear();
        GameObject* object = scene().CreateObject("Faulty");
        // A is added first, so its failing hook comes just before the same hook of B.
        Add(object, "A", hook);
        Add(object, "B");
        // Running frames before the destruction gives Start, FixedUpdate, Update and LateUpdate
        // their turn to fail.
        test.Frames(2);
        Destroy(object);
        test.Frame();

        EXPECT_GE(Index("B." + hook), 0);
        EXPECT_LT(Index("A." + hook), Index("B." + hook));
        // The message joins the registered type name, the hook, the object's name and the
        // exception text.
        EXPECT_TRUE(test.log().Contains("error: TestRecorder." + hook + " on \"Faulty\": A broke in " + hook))
            << (test.log().lines().empty() ? "(nothing logged)" : test.log().lines().front());
        if (hook != "OnDestroy" && hook != "OnDisable") {
            EXPECT_GE(Index("A.OnDestroy"), 0) << "a failed hook does not stop the component's life";
        }
    }
}

TEST_F(EngineTest, FindsComponentsOnObjectHierarchyAndSceneSkippingInactive) {
    // Root holds Left and Right, and Deep sits under Left. The marker on Deep is one level lower
    // than the one on Right, so a breadth-first search would return the wrong one first.
    GameObject* root = scene().CreateObject("Root");
    GameObject* left = scene().CreateObject("Left", root);
    GameObject* deep = scene().CreateObject("Deep", left);
    GameObject* right = scene().CreateObject("Right", root);
    Marker* deepMarker = deep->AddComponent<Marker>();
    Marker* rightMarker = right->AddComponent<Marker>();
    OtherMarker* other = left->AddComponent<OtherMarker>();

    EXPECT_EQ(root->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(left->GetComponent<OtherMarker>(), other);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), deepMarker) << "depth first in child order";
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(), (std::vector<Marker*>{deepMarker, rightMarker}));
    EXPECT_EQ(deep->GetComponentInParent<OtherMarker>(), other);
    EXPECT_EQ(scene().FindObjectOfType<Marker>(), deepMarker);
    EXPECT_EQ(scene().FindObjectByName("Right"), right);

    // Switching Left off hides Deep as well, although Deep's own flag is still on. Passing true
    // includes inactive objects.
    left->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), rightMarker);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true), deepMarker);
    EXPECT_EQ(scene().FindObjectOfType<Marker>(), rightMarker);
    EXPECT_EQ(scene().FindObjectOfType<Marker>(true), deepMarker);
    EXPECT_EQ(scene().FindObjectByName("Deep"), nullptr);
    EXPECT_EQ(scene().FindObjectByName("Deep", true), deep);
    // The path starts below root, and it resolves even though Left is inactive here.
    EXPECT_EQ(root->Find("Left/Deep"), deep);

    right->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(scene().FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(scene().FindObjectsOfType<Marker>(true).size(), 2u);

    right->SetActive(true);
    Destroy(right);
    test.Frame();
    // Even a search that includes inactive objects must not return a destroyed component.
    EXPECT_EQ(scene().FindObjectsOfType<Marker>(true), (std::vector<Marker*>{deepMarker}));
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true), (std::vector<Marker*>{deepMarker}));
}

}  // namespace

namespace {
// Has a frame hook only; its other hooks are the empty ones of Component.
struct Ticker : Component {
    // Unlike Recorder it overrides a single hook, which gives components whose other hooks do
    // nothing.
    Ticker(Trail& log, std::string label) : log(log), label(std::move(label)) {}
    Trail& log;
    std::string label;
    void Update() override { log.push_back(label + ".Update"); }
};
}  // namespace

TEST_F(EngineTest, ComponentsWithEmptyHooksDropOutAndTheOthersKeepTheirOrder) {
    GameObject* a = scene().CreateObject("A");
    a->AddComponent<Marker>();
    a->AddComponent<Ticker>(log, "first");
    GameObject* b = scene().CreateObject("B");
    Recorder* middle = Add(b, "middle");
    b->AddComponent<OtherMarker>();
    b->AddComponent<Ticker>(log, "last");
    test.Frame();
    log.clear();
    // The second frame is the one examined, so the order is checked after the hooks have already
    // run once.
    test.Frame();
    // The order follows creation across objects and component types: Ticker, Recorder, Ticker.
    EXPECT_EQ(Lines(".Update"), (Trail{"first.Update", "middle.Update", "last.Update"}));
    EXPECT_EQ(Lines(".LateUpdate"), (Trail{"middle.LateUpdate"}));

    // Leaving and joining after the lists have been thinned out keeps creation order.
    Destroy(middle);
    // Joins while the destroyed middle component is still waiting for the end of the frame, so the
    // next frame handles a leaver and a joiner together.
    GameObject* c = scene().CreateObject("C");
    c->AddComponent<Ticker>(log, "new");
    test.Frame();
    log.clear();
    test.Frame();
    EXPECT_EQ(Lines(".Update"), (Trail{"first.Update", "last.Update", "new.Update"}));

    // A disabled component is skipped, not forgotten.
    a->GetComponent<Ticker>()->SetEnabled(false);
    test.Frame();
    // After a whole frame switched off, it must return to its old first place rather than to the
    // end.
    a->GetComponent<Ticker>()->SetEnabled(true);
    log.clear();
    test.Frame();
    EXPECT_EQ(Lines(".Update"), (Trail{"first.Update", "last.Update", "new.Update"}));
}

TEST_F(EngineTest, SceneSearchesSeeComponentsThatJoinOrLeaveBetweenThem) {
    GameObject* a = scene().CreateObject("A");
    Marker* first = a->AddComponent<Marker>();
    // Searching before the next change matters: a result kept from this call would be out of date
    // once the second Marker is added.
    EXPECT_EQ(scene().FindObjectsOfType<Marker>(), (std::vector<Marker*>{first}));
    GameObject* b = scene().CreateObject("B");
    b->AddComponent<OtherMarker>();
    Marker* second = b->AddComponent<Marker>();
    EXPECT_EQ(scene().FindObjectsOfType<Marker>(), (std::vector<Marker*>{first, second}));
    EXPECT_EQ(scene().FindObjectOfType<OtherMarker>(), b->GetComponent<OtherMarker>());
    Destroy(a);
    // The frame is needed for the destruction to take effect before the next search.
    test.Frame();
    EXPECT_EQ(scene().FindObjectsOfType<Marker>(), (std::vector<Marker*>{second}));
    EXPECT_EQ(scene().FindObjectOfType<Marker>(), second);
    Marker* third = scene().CreateObject("C")->AddComponent<Marker>();
    // No frame runs in between, so a new component must be found as soon as it is added.
    EXPECT_EQ(scene().FindObjectsOfType<Marker>(), (std::vector<Marker*>{second, third}));
}
