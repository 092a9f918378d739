/*
 * Runs particle systems inside a test engine and checks how many particles they hold, where those
 * are and when a system counts as playing. Make puts a configured ParticleSystem into the scene; a
 * test then advances the engine with Frame or RunFor, at 60 frames a second, and reads the count,
 * the time and the particles. Draws come from one global random generator, which is seeded again
 * before each test, so the outcomes are repeatable. The last test builds a system from a JSON
 * template and calls its methods by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/animation/RegisterAnimationTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/resources/Resources.h"
#include "tests/support/TestEngine.h"

namespace {

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAnimationTypes();
        // The generator is global, so without this the draws of a case would depend on the tests
        // run before it.
        Random::Seed(1);
    }

    // A long-lived, still emitter that only emits what the case configures.
    ParticleSystem& Make(const std::function<void(ParticleSystem&)>& configure = {}) {
        // The system is configured before a frame has run, so its first emission already uses the
        // settings of the case. The reference returned is good only until the object is destroyed.
        GameObject* object = test.scene().CreateObject("Effect");
        ParticleSystem& system = *object->AddComponent<ParticleSystem>();
        system.emissionRate = 0.0f;
        system.startLifetime = 10.0f;
        system.startSpeed = 0.0f;
        // Runs after the defaults above, so a case can override them.
        if (configure) configure(system);
        return system;
    }

    // GoogleTest builds a new fixture for each case, so no particle system is carried over from
    // one to the next.
    TestEngine test;
};

// Settings of one emitter, how long it runs, and the number of particles it must hold at the end.
struct CountCase {
    const char* name;
    float rate;
    std::vector<ParticleBurst> bursts;
    float duration;
    bool looping;
    int maxParticles;
    double seconds;
    int expected;
};

class ParticleCountTest : public ParticleTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ParticleCountTest, RateAndBurstsEmitTheDueCount) {
    const CountCase& c = GetParam();
    ParticleSystem& system = Make([&](ParticleSystem& s) {
        s.emissionRate = c.rate;
        s.bursts = c.bursts;
        s.duration = c.duration;
        s.looping = c.looping;
        s.maxParticles = c.maxParticles;
    });
    // The longest case takes 3 s and particles live for 10 s, so none dies and the count is the
    // total emitted.
    test.RunFor(c.seconds);
    EXPECT_EQ(system.particleCount(), c.expected);
    EXPECT_TRUE(system.isPlaying()) << "live particles keep even a finished cycle playing";
}

// In rateAndBurst, 4 at time 0 plus 10 a second for half a second make 9. In burstEveryCycle,
// cycles of 1 s begin at 0, 1 and 2 within 2.5 s, so three bursts of 3 make 9. oneCycleOnly stops
// emitting after its single second and stays at 10, burstAtTheEnd shows that a burst timed exactly
// at the duration still fires, and capped cuts a burst of 10 down to maxParticles.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleCountTest,
    ::testing::Values(CountCase{"rate", 20, {}, 5, true, 1000, 1.0, 20},
                      CountCase{"firstBurst", 0, {{0, 5}, {0.5f, 7}}, 5, true, 1000, 0.25, 5},
                      CountCase{"bothBursts", 0, {{0, 5}, {0.5f, 7}}, 5, true, 1000, 1.0, 12},
                      CountCase{"rateAndBurst", 10, {{0, 4}}, 5, true, 1000, 0.5, 9},
                      CountCase{"burstEveryCycle", 0, {{0, 3}}, 1, true, 1000, 2.5, 9},
                      CountCase{"oneCycleOnly", 10, {}, 1, false, 1000, 3.0, 10},
                      CountCase{"burstAtTheEnd", 0, {{1, 2}}, 1, false, 1000, 2.0, 2},
                      CountCase{"capped", 0, {{0, 10}}, 5, true, 4, 1.0, 4}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST_F(ParticleTest, EmissionSwitchedOffLetsTheLiveParticlesDieOut) {
    ParticleSystem& system = Make([](ParticleSystem& s) {
        s.emissionRate = 30.0f;
        s.startLifetime = 0.5f;
    });
    test.RunFor(1.0);
    int steady = system.particleCount();
    // 30 particles a second that live for 0.5 s settle at 15. One either way allows for rounding
    // in the frames where particles are born or die.
    EXPECT_GE(steady, 14);
    EXPECT_LE(steady, 16);

    system.SetEmission(false);
    EXPECT_TRUE(system.isPlaying());
    EXPECT_FALSE(system.isEmitting());
    int previous = steady;
    // 31 frames are one more than the lifetime of 0.5 s, so even the youngest particle is gone at
    // the end.
    for (int frame = 0; frame < 31; ++frame) {
        test.Frame();
        EXPECT_LE(system.particleCount(), previous) << "no new particle while emission is off";
        previous = system.particleCount();
    }
    EXPECT_EQ(system.particleCount(), 0);
    EXPECT_TRUE(system.isPlaying());

    // Switching emission off did not stop the system, so it takes up emitting again without a call
    // to Play.
    system.SetEmission(true);
    test.RunFor(0.5);
    EXPECT_GE(system.particleCount(), 14);
}

TEST_F(ParticleTest, StopPlayClearAndEmit) {
    ParticleSystem& system = Make([](ParticleSystem& s) {
        s.bursts = {{0, 5}};
        s.duration = 1.0f;
    });
    // The burst at time 0 is due in the very first frame.
    test.Frame();
    ASSERT_EQ(system.particleCount(), 5);

    system.Stop();
    EXPECT_FALSE(system.isPlaying());
    // Long enough for two more cycles of 1 s, which would add 10 particles if the system still
    // ran.
    test.RunFor(2.0);
    ASSERT_EQ(system.particleCount(), 5)
        << "stopped: no new cycles, the live particles stay for their lifetime";
    // The age is exactly the 2 s run since Stop, because the frame that emits a particle does not
    // age it.
    EXPECT_NEAR(system.particles()[0].age, 2.0f, 1e-3f);

    system.Emit(3);
    EXPECT_EQ(system.particleCount(), 8) << "Emit works while stopped";
    // Starting again after Stop sets the time back to 0 but keeps the 8 live particles, so the new
    // burst brings the count to 13.
    system.Play();
    EXPECT_FLOAT_EQ(system.time(), 0.0f);
    test.Frame();
    EXPECT_EQ(system.particleCount(), 13) << "Play starts a new cycle with its burst";
    // A restart here would fire the burst again and give 18.
    system.Play();
    test.Frame();
    EXPECT_EQ(system.particleCount(), 13) << "Play while playing changes nothing";

    // With true, Stop also removes the live particles at once.
    system.Stop(true);
    EXPECT_EQ(system.particleCount(), 0);
    EXPECT_FALSE(system.isPlaying());
}

TEST_F(ParticleTest, ReactivationRestartsAPlayOnAwakeSystemAtItsNewPlace) {
    ParticleSystem& system = Make([](ParticleSystem& s) {
        s.bursts = {{0, 5}};
        s.duration = 1.0f;
        s.looping = false;
        s.simulationSpace = ParticleSimulationSpace::World;
    });
    GameObject& object = *system.gameObject();
    test.RunFor(0.5);
    ASSERT_EQ(system.particleCount(), 5);
    float time = system.time();

    object.SetActive(false);
    test.RunFor(0.5);
    EXPECT_FLOAT_EQ(system.time(), time) << "nothing is simulated while inactive";
    // 30 frames ran before the object was switched off, and the first of them emitted the
    // particles without ageing them, which leaves 29 frames.
    EXPECT_NEAR(system.particles()[0].age, 0.5f - 1.0f / 60.0f, 1e-3f);

    // A pooled effect: off and on again, then moved to where it is wanted.
    object.SetActive(true);
    // Reactivation clears the particles and the time at once, but the burst waits for the next
    // frame. That lets a caller move the object in between and have the effect start at the new
    // place.
    EXPECT_EQ(system.particleCount(), 0);
    EXPECT_FLOAT_EQ(system.time(), 0.0f);
    object.transform().SetPosition(glm::vec3(10, 0, 0));
    test.Frame();
    ASSERT_EQ(system.particleCount(), 5);
    EXPECT_EQ(system.WorldPosition(system.particles()[0]), glm::vec3(10, 0, 0));

    system.playOnAwake = false;
    test.RunFor(0.25);
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_EQ(system.particleCount(), 5) << "without playOnAwake re-activation resumes";
    // The one frame after the restart plus the 15 frames of RunFor. The time is carried on across
    // the switch off and on.
    EXPECT_NEAR(system.time(), 0.25f + 1.0f / 60.0f, 1e-4f);
}

TEST_F(ParticleTest, StartValuesComeFromTheirRangesAndShapesAndASeedReproducesARun) {
    // Seeds the generator, emits for half a second and returns the particles. 40 a second over 0.5
    // s makes the 20 expected below.
    auto run = [this](std::uint64_t seed) {
        Random::Seed(seed);
        ParticleSystem& system = Make([](ParticleSystem& s) {
            s.emissionRate = 40.0f;
            s.startLifetime = FloatRange(1.0f, 2.0f);
            s.startSpeed = FloatRange(3.0f, 5.0f);
            s.startSize = FloatRange(0.2f, 0.4f);
            s.shape.angle = 30.0f;
            s.shape.radius = 0.5f;
        });
        test.RunFor(0.5);
        // A copy, because the system goes away with its object.
        std::vector<Particle> particles = system.particles();
        Destroy(system.gameObject());
        // Lets the destruction go through before another run, since all systems draw from the same
        // generator and an extra emitter would shift the sequence.
        test.Frame();
        return particles;
    };
    std::vector<Particle> first = run(7);
    ASSERT_EQ(first.size(), 20u);
    for (const Particle& p : first) {
        EXPECT_GE(p.lifetime, 1.0f);
        EXPECT_LE(p.lifetime, 2.0f);
        EXPECT_GE(p.size, 0.2f);
        EXPECT_LE(p.size, 0.4f);
        float speed = glm::length(p.velocity);
        EXPECT_GE(speed, 3.0f - 1e-4f);
        EXPECT_LE(speed, 5.0f + 1e-4f);
        // z over speed is the cosine of the angle to +z. The cosine falls as the angle grows, so
        // staying within 30 degrees means a value of at least about 0.866.
        EXPECT_GE(p.velocity.z / speed, std::cos(glm::radians(30.0f)) - 1e-4f) << "inside the cone around +z";
        // The velocity is constant here, so going back by velocity times age gives the point where
        // the particle was born.
        glm::vec3 start = p.position - p.velocity * p.age;
        EXPECT_NEAR(start.z, 0.0f, 1e-4f);
        EXPECT_LE(glm::length(start), 0.5f + 1e-4f) << "from the cone's base disc";
    }
    // Compares without a tolerance: the same seed has to give identical values, not just close
    // ones.
    auto same = [](const std::vector<Particle>& a, const std::vector<Particle>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].position != b[i].position || a[i].velocity != b[i].velocity ||
                a[i].lifetime != b[i].lifetime || a[i].size != b[i].size || a[i].age != b[i].age)
                return false;
        return true;
    };
    EXPECT_TRUE(same(first, run(7)));
    EXPECT_FALSE(same(first, run(8)));

    ParticleSystem& ball = Make([](ParticleSystem& s) {
        s.shape.type = ParticleShapeType::Sphere;
        s.shape.radius = 2.0f;
        s.startSpeed = 1.0f;
    });
    // Emit adds the particles at once. No frame runs after it, so the positions are still the
    // birth points.
    ball.Emit(50);
    ASSERT_EQ(ball.particleCount(), 50);
    for (const Particle& p : ball.particles()) {
        EXPECT_LE(glm::length(p.position), 2.0f + 1e-4f);
        EXPECT_NEAR(glm::length(p.velocity), 1.0f, 1e-4f);
        // Close to the centre the position is too short to give a dependable direction, so only
        // the others are checked.
        if (glm::length(p.position) > 1e-3f) {
            EXPECT_GT(glm::dot(glm::normalize(p.position), p.velocity), 0.999f) << "outwards";
        }
    }
}

TEST_F(ParticleTest, GravityPullsDownInWorldSpaceAndLocalParticlesFollowTheirObject) {
    for (ParticleSimulationSpace space : {ParticleSimulationSpace::Local, ParticleSimulationSpace::World}) {
        bool local = space == ParticleSimulationSpace::Local;
        SCOPED_TRACE(local ? "local" : "world");
        ParticleSystem& system = Make([space](ParticleSystem& s) {
            s.gravityModifier = 1.0f;
            s.simulationSpace = space;
        });
        // Emitted while the object is still at the origin, so that the move below tells the two
        // spaces apart: a local particle goes along to x = 5, a world particle stays at x = 0.
        system.Emit(1);
        Transform& t = system.transform();
        t.SetPosition(glm::vec3(5, 0, 0));
        // If gravity were applied along the object's own axes, this quarter turn would send the
        // particle sideways and y would not drop.
        t.SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
        test.RunFor(1.0);
        ASSERT_EQ(system.particleCount(), 1);
        // 60 steps of semi-implicit Euler at 1/60 s: the drop is g * (60 * 61 / 2) / 60².
        glm::vec3 at = system.WorldPosition(system.particles()[0]);
        // The formula comes down to 61 / 120 of g, a drop of about 4.99.
        EXPECT_NEAR(at.y, -9.81f * 61.0f / 120.0f, 1e-3f);
        EXPECT_NEAR(at.x, local ? 5.0f : 0.0f, 1e-3f);
        Destroy(system.gameObject());
        test.Frame();
    }
}

TEST_F(ParticleTest, APaletteColoursEachParticleAndDragSlowsThem) {
    const std::vector<glm::vec4> palette{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    ParticleSystem& confetti = Make([&](ParticleSystem& s) {
        s.startColors = palette;
        s.startSpeed = 10.0f;
        s.drag = 2.0f;
    });
    confetti.Emit(60);
    std::vector<int> uses(palette.size(), 0);
    for (const Particle& p : confetti.particles()) {
        // An exact match, so a colour blended from two palette entries would fail.
        auto found = std::find(palette.begin(), palette.end(), p.color);
        ASSERT_NE(found, palette.end()) << "only the palette's colours";
        ++uses[static_cast<size_t>(found - palette.begin())];
    }
    // 60 draws from three colours average 20 each, so more than 5 is a wide margin.
    for (int n : uses) EXPECT_GT(n, 5) << "every colour is drawn";

    test.RunFor(1.0);
    // Losing 2 of its speed per second: e^-2 of it is left after a second.
    EXPECT_NEAR(glm::length(confetti.particles()[0].velocity), 10.0f * std::exp(-2.0f), 0.05f);
}

TEST_F(ParticleTest, UnscaledSystemsRunWhileTheGameIsPaused) {
    ParticleSystem& scaled = Make([](ParticleSystem& s) { s.emissionRate = 60.0f; });
    ParticleSystem& unscaled = Make([](ParticleSystem& s) {
        s.emissionRate = 60.0f;
        s.useUnscaledTime = true;
    });
    // Scaled time stands still while unscaled time runs on, so only the second system reaches 60 *
    // 0.5 = 30 particles.
    Time::SetTimeScale(0.0f);
    test.RunFor(0.5);
    EXPECT_EQ(scaled.particleCount(), 0);
    EXPECT_EQ(unscaled.particleCount(), 30);
}

TEST_F(ParticleTest, LoadsFromTemplatesAndBindsItsMethods) {
    TempFolder files;
    ResourceRoot root{files.path()};
    // A range can be written as [min, max], as for startLifetime, or as a single number, as for
    // startSpeed, which then stands for both ends.
    files.Write("Effects/Dust.json", R"({"name": "Dust", "components": [{"type": "ParticleSystem", "fields": {
        "duration": 0.5, "looping": false, "startLifetime": [0.3, 0.6], "startSpeed": 2, "startColor": [0.8, 0.7, 0.5, 1],
        "bursts": [{"time": 0, "count": 12}], "shape": {"type": "Sphere", "radius": 0.25},
        "simulationSpace": "World", "emissionRate": 0, "maxParticles": 50}}]})");
    // The bounds are in the wrong order, which must be refused rather than swapped.
    files.Write("Effects/Broken.json",
                R"({"name": "Broken", "components": [{"type": "ParticleSystem", "fields": {
        "startLifetime": [2, 1]}}]})");
    Resources::ClearCache();

    GameObject* dust = Instantiate(Resources::LoadTemplate("Effects/Dust"));
    ParticleSystem& system = Require(dust->GetComponent<ParticleSystem>());
    EXPECT_EQ(system.startLifetime, FloatRange(0.3f, 0.6f));
    EXPECT_EQ(system.startSpeed, FloatRange(2.0f));
    EXPECT_EQ(system.shape.type, ParticleShapeType::Sphere);
    EXPECT_EQ(system.simulationSpace, ParticleSimulationSpace::World);
    EXPECT_EQ(system.startColor, glm::vec4(0.8f, 0.7f, 0.5f, 1.0f));
    test.Frame();
    EXPECT_EQ(system.particleCount(), 12);
    // The cycle ends at 0.5 s and the longest lifetime is 0.6 s, so a second covers both.
    test.RunFor(1.0);
    EXPECT_EQ(system.particleCount(), 0);
    EXPECT_FALSE(system.isPlaying()) << "a single burst plays once and ends with its last particle";

    const TypeInfo* type = TypeRegistry::Get().Find("ParticleSystem");
    ASSERT_NE(type, nullptr);
    system.Play();
    // Calls the method by name with a list of arguments, then checks the effect on the system
    // itself.
    type->FindMethod("SetEmission")->invoke(system, {false});
    EXPECT_FALSE(system.emissionEnabled);
    type->FindMethod("Stop")->invoke(system, {true});
    EXPECT_FALSE(system.isPlaying());
    type->FindMethod("Play")->invoke(system, {});
    EXPECT_TRUE(system.isPlaying());

    try {
        Instantiate(Resources::LoadTemplate("Effects/Broken"));
        // Reached only if the broken template raises no error.
        ADD_FAILURE() << "instantiated";
    } catch (const LoadError& e) {
        // The message has to lead from the file to the object, the component and the field.
        EXPECT_NE(std::string(e.what()).find(
                      "Broken.json: object \"Broken\": ParticleSystem.startLifetime: expected [min, max]"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
