#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"

// A random range for a start value, authored as one number (fixed) or [min, max].
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;

    FloatRange() = default;
    FloatRange(float value) : min(value), max(value) {}
    FloatRange(float low, float high) : min(low), max(high) {}
    bool operator==(const FloatRange&) const = default;
};

template <>
struct Codec<FloatRange> {
    static std::string Name() { return "range"; }
    static void Read(const nlohmann::json& j, FloatRange& v, FieldReadContext& context);
    static void Write(nlohmann::json& j, const FloatRange& v, FieldWriteContext& context);
};

struct ParticleBurst {
    float time = 0.0f;  // seconds into each cycle
    int count = 10;

    void Fields(FieldVisitor& visit) {
        visit("time", time);
        visit("count", count);
    }
};

enum class ParticleShapeType { Cone, Sphere };

template <>
struct EnumNames<ParticleShapeType> {
    static std::vector<std::string> Get() { return {"Cone", "Sphere"}; }
};

// Where particles start and where they fly. Cone: from a disc of `radius` (0: a point) around
// the system's origin, in directions up to `angle` degrees off its local +z axis. Sphere: from
// inside a ball of `radius`, straight outwards.
struct ParticleShape {
    ParticleShapeType type = ParticleShapeType::Cone;
    float angle = 25.0f;
    float radius = 0.0f;

    void Fields(FieldVisitor& visit) {
        visit("type", type);
        visit("angle", angle);
        visit("radius", radius);
    }
};

enum class ParticleSimulationSpace { Local, World };

template <>
struct EnumNames<ParticleSimulationSpace> {
    static std::vector<std::string> Get() { return {"Local", "World"}; }
};

// One live particle. Position and velocity are in the system's local space or in world space,
// as `simulationSpace` says (ParticleSystem::WorldPosition converts).
struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 1.0f;
    glm::vec4 color{1.0f};
};

// A particle emitter simulated on the frame clock; drawing reads `particles()`.
//
// A cycle lasts `duration`; a looping system starts the next cycle at once, a non-looping one
// stops emitting after one and stops playing when its last particle has died. Within a cycle
// it emits `emissionRate` particles per second plus its bursts, while `emissionEnabled` is set.
// Each frame the live particles age and move first (gravity, then velocity), then the new ones
// of the frame are emitted, starting at age 0. Random start values come from the global Random
// in a fixed order, so a seed reproduces a run.
//
// Enabling the component or activating its object restarts a system with playOnAwake from the
// start of a cycle, without the old particles (a pooled effect that is re-activated starts
// over); one without playOnAwake keeps its state. While inactive nothing is simulated.
class ParticleSystem : public Component {
public:
    // Starts playing from the start of a cycle; does nothing while already playing.
    void Play();
    // Stops emitting; the live particles finish their lives unless `clear` removes them.
    void Stop(bool clear = false);
    void Clear();
    // Emits `count` particles now, whether playing or not (still capped by maxParticles).
    void Emit(int count);
    // Switches emission; live particles keep flying and die out while it is off.
    void SetEmission(bool enabled) { emissionEnabled = enabled; }

    bool isPlaying() const { return playing_; }
    // Playing with emission on and the cycle not yet over.
    bool isEmitting() const;
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return static_cast<float>(time_); }  // seconds into the current cycle
    const std::vector<Particle>& particles() const { return particles_; }
    glm::vec3 WorldPosition(const Particle& particle) const;

    // Advances the system by `seconds` as one frame would (Update calls it with the frame delta).
    void Simulate(float seconds);

    void Fields(FieldVisitor& visit) override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;

    float duration = 5.0f;
    bool looping = true;
    FloatRange startLifetime{5.0f};
    FloatRange startSpeed{5.0f};
    FloatRange startSize{1.0f};
    glm::vec4 startColor{1.0f};
    // When not empty, each particle takes one of these at random instead of startColor.
    std::vector<glm::vec4> startColors;
    float gravityModifier = 0.0f;  // times the world's gravity, 9.81 m/s² down
    // Air resistance: the share of its speed a particle loses per second (confetti floats down).
    float drag = 0.0f;
    float emissionRate = 10.0f;  // particles per second
    std::vector<ParticleBurst> bursts;
    ParticleShape shape;
    int maxParticles = 1000;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    bool emissionEnabled = true;

private:
    void Restart();
    void EmitOver(double from, double to, bool includeEnd);
    void EmitOne();
    float cycleLength() const;

    std::vector<Particle> particles_;
    bool playing_ = false;
    double time_ = 0.0;
    double rateCarry_ = 0.0;  // the fraction of a particle owed by the emission rate
};
