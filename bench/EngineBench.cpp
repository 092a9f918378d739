// Costs of the engine layer that every frame of the game pays: ticking an idle scene,
// instantiating authored templates and resuming timed routines.

#include <benchmark/benchmark.h>

#include <chrono>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"

namespace {

constexpr double kFrameTime = 1.0 / 60.0;

// An engine with a throw-away settings store, so a benchmark never touches the player's file.
class BenchEngine {
public:
    BenchEngine() : settings_(Settings::OpenInMemory()) {
        Settings::SetActive(settings_.get());
        Log::SetConsoleLevel(LogLevel::Error);
        engine_ = std::make_unique<Engine>();
    }
    ~BenchEngine() {
        engine_.reset();
        Settings::SetActive(nullptr);
    }
    BenchEngine(const BenchEngine&) = delete;
    BenchEngine& operator=(const BenchEngine&) = delete;

    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->scene(); }
    void Frame() { engine_->Frame(kFrameTime); }

private:
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Engine> engine_;
};

// A behaviour with frame and physics hooks that has nothing to do this frame.
class IdleBehaviour : public Component {
public:
    void Update() override {}
    void FixedUpdate() override {}
};

// A component with no hooks at all (a marker, a data holder).
class PlainComponent : public Component {};

// 100 roots, each with 4 children that share 15 grandchildren: 2,000 objects. Every object has
// an idle behaviour and a plain component, every other one a second plain component: 5,000
// components.
constexpr int kRoots = 100;
constexpr int kChildrenPerRoot = 4;
constexpr int kGrandchildrenPerRoot = 15;

void AddComponents(GameObject& object, int index) {
    object.AddComponent<IdleBehaviour>();
    object.AddComponent<PlainComponent>();
    if (index % 2 == 0) object.AddComponent<PlainComponent>();
}

int BuildIdleScene(Scene& scene) {
    int objects = 0;
    for (int r = 0; r < kRoots; ++r) {
        GameObject* root = scene.CreateObject("Root" + std::to_string(r));
        AddComponents(*root, objects++);
        std::vector<GameObject*> children;
        for (int c = 0; c < kChildrenPerRoot; ++c) {
            children.push_back(scene.CreateObject("Child" + std::to_string(c), root));
            AddComponents(*children.back(), objects++);
        }
        for (int g = 0; g < kGrandchildrenPerRoot; ++g) {
            GameObject* grandchild =
                scene.CreateObject("Leaf" + std::to_string(g), children[g % kChildrenPerRoot]);
            AddComponents(*grandchild, objects++);
        }
    }
    return objects;
}

void BM_FrameOfIdleScene(benchmark::State& state) {
    BenchEngine bench;
    int objects = BuildIdleScene(bench.scene());
    size_t components = bench.scene().components().size();
    if (objects != 2000 || components != 5000) {
        state.SkipWithError("the idle scene does not have 2,000 objects and 5,000 components");
        return;
    }
    // The first frame runs every Start; the steady state is what a level pays.
    bench.Frame();
    for (auto _ : state) bench.Frame();
    state.SetLabel(std::to_string(objects) + " objects, " + std::to_string(components) + " components");
}
BENCHMARK(BM_FrameOfIdleScene)->Unit(benchmark::kMicrosecond);

// Template components with the kinds of fields designers author most.
class BenchMarker : public Component {
public:
    int id = 0;
    float weight = 1.0f;
    glm::vec3 offset{0.0f};
    void Fields(FieldVisitor& v) override {
        v("id", id);
        v("weight", weight);
        v("offset", offset);
    }
};

class BenchLink : public Component {
public:
    Ref<GameObject> target;
    int slot = 0;
    float range = 0.0f;
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    void Fields(FieldVisitor& v) override {
        v("target", target);
        v("slot", slot);
        v("range", range);
        v("direction", direction);
    }
};

constexpr int kTemplateObjects = 200;

std::string TemplateId(int index) {
    std::string id = "o";  // appended rather than "o" + ..., which trips a false -Wrestrict in GCC 12
    id += std::to_string(index);
    return id;
}

// Object i hangs under object (i - 1) / 4: a four-way tree four levels deep. Every object has a
// marker; every other one also links to another object of the same template.
nlohmann::json TemplateObject(int index) {
    nlohmann::json object;
    object["id"] = TemplateId(index);
    object["name"] = "Part" + std::to_string(index);
    object["position"] = {index * 0.5, 0.0, index % 7};
    nlohmann::json components = nlohmann::json::array();
    components.push_back(
        {{"type", "BenchMarker"},
         {"fields", {{"id", index}, {"weight", 0.25 * index}, {"offset", {1.0, index, 2.0}}}}});
    if (index % 2 == 1)
        components.push_back({{"type", "BenchLink"},
                              {"fields",
                               {{"target", {{"ref", TemplateId((index * 37 + 11) % kTemplateObjects)}}},
                                {"slot", index % 5},
                                {"range", 3.5},
                                {"direction", {0.0, 1.0, 0.0}}}}});
    object["components"] = std::move(components);
    nlohmann::json children = nlohmann::json::array();
    for (int child = index * 4 + 1; child <= index * 4 + 4 && child < kTemplateObjects; ++child)
        children.push_back(TemplateObject(child));
    if (!children.empty()) object["children"] = std::move(children);
    return object;
}

int CountObjects(GameObject& object) {
    int count = 1;
    for (size_t i = 0; i < object.childCount(); ++i) count += CountObjects(*object.child(i));
    return count;
}

// Every link of a fresh instance must point into that instance, not at the template or nothing.
bool LinksStayInside(GameObject& root) {
    std::vector<BenchLink*> links = root.GetComponentsInChildren<BenchLink>(true);
    if (links.size() != kTemplateObjects / 2) return false;
    for (BenchLink* link : links) {
        GameObject* target = link->target.get();
        if (!target) return false;
        while (target->parent()) target = target->parent();
        if (target != &root) return false;
    }
    return true;
}

void BM_InstantiateTemplate200(benchmark::State& state) {
    BenchEngine bench;
    TypeRegistry::Get().Register<BenchMarker>("BenchMarker");
    TypeRegistry::Get().Register<BenchLink>("BenchLink");
    ObjectTemplate source;
    source.path = "Bench/Template200";
    source.file = "Bench/Template200.json";
    source.data = TemplateObject(0);

    GameObject* probe = Resources::Instantiate(source);
    if (CountObjects(*probe) != kTemplateObjects || !LinksStayInside(*probe)) {
        state.SkipWithError("the instance does not match the template");
        return;
    }
    Destroy(probe);
    bench.Frame();

    // Instances are cleared in batches so that the scene stays small and the pauses are rare.
    constexpr size_t kBatch = 16;
    std::vector<GameObject*> live;
    live.reserve(kBatch);
    for (auto _ : state) {
        live.push_back(Resources::Instantiate(source));
        if (live.size() == kBatch) {
            state.PauseTiming();
            for (GameObject* instance : live) Destroy(instance);
            live.clear();
            bench.Frame();
            state.ResumeTiming();
        }
    }
    state.SetLabel(std::to_string(kTemplateObjects) + " objects, " +
                   std::to_string(kTemplateObjects * 3 / 2) + " components");
}
BENCHMARK(BM_InstantiateTemplate200)->Unit(benchmark::kMicrosecond);

// Hosts routines that wait for the next frame, forever.
class Spinner : public Component {
public:
    long turns = 0;
    Routine Spin() {
        for (;;) {
            ++turns;
            co_await NextFrame{};
        }
    }
};

// Ten routines per component, as a busy behaviour runs several loops at once.
constexpr int kRoutinesPerComponent = 10;

void BM_ResumeRoutine(benchmark::State& state) {
    const int routines = static_cast<int>(state.range(0));
    BenchEngine bench;
    std::vector<Spinner*> spinners;
    GameObject* holder = bench.scene().CreateObject("Spinners");
    for (int started = 0; started < routines; ++started) {
        if (started % kRoutinesPerComponent == 0) spinners.push_back(holder->AddComponent<Spinner>());
        spinners.back()->StartRoutine(spinners.back()->Spin());
    }
    bench.Frame();
    if (bench.engine().routines().activeCount() != static_cast<size_t>(routines)) {
        state.SkipWithError("not every routine is running");
        return;
    }
    long before = 0;
    for (Spinner* s : spinners) before += s->turns;

    // Timed by hand as well, so the per-routine figure can be shown as a plain number of ns.
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) bench.Frame();
    std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;

    long after = 0;
    for (Spinner* s : spinners) after += s->turns;
    if (after - before != static_cast<long>(state.iterations()) * routines) {
        state.SkipWithError("a routine missed a frame");
        return;
    }
    // The whole frame counts, so with one routine this is the fixed cost of a nearly empty frame.
    state.counters["ns_per_resume"] = elapsed.count() / (static_cast<double>(state.iterations()) * routines);
    state.SetLabel(std::to_string(routines) + " routines on " + std::to_string(spinners.size()) +
                   " components");
}
BENCHMARK(BM_ResumeRoutine)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
