/*
 * Simulates a particle emitter frame by frame. Update passes the frame's time to Simulate, which
 * ages and moves the live particles, then hands the stretch of the cycle just covered to EmitOver;
 * that works out how many particles the rate and the bursts owe, and Emit creates them one by one
 * up to maxParticles. playing_, time_ and rateCarry_ hold the place in the cycle and are reset
 * together by Restart. Particles live apart from that state, so they fly on after Stop unless they
 * are cleared.
 */
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace {
const glm::vec3 kGravity(0.0f, -9.81f, 0.0f);
// A cycle shorter than this would make one long frame loop for ever.
constexpr float kShortestCycle = 0.001f;
// Rounding of the per-frame shares of the rate must not lose a particle that is due.
constexpr double kRateTolerance = 1e-6;

// Walks up to the root and puts each parent in front, giving "Root/Child/Emitter".
std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (GameObject* o = object.parent(); o; o = o->parent()) path = o->name() + "/" + path;
    return path;
}
}  // namespace

void Codec<FloatRange>::Read(const nlohmann::json& j, FloatRange& v, FieldReadContext& context) {
    if (j.is_number()) {
        float value = 0.0f;
        Codec<float>::Read(j, value, context);
        v = FloatRange(value);
        return;
    }
    glm::vec2 pair;
    try {
        Codec<glm::vec2>::Read(j, pair, context);
    } catch (const FieldError&) {
        // Replaces the vector's own error, which would not mention that a single number is allowed
        // as well.
        ThrowFieldError("a number or [min, max]", j);
    }
    if (pair.x > pair.y) ThrowFieldError("[min, max] with min not above max", j);
    v = FloatRange(pair.x, pair.y);
}

void Codec<FloatRange>::Write(nlohmann::json& j, const FloatRange& v, FieldWriteContext&) {
    // Equal ends are written as one number, which Read turns back into the same range.
    if (v.min == v.max)
        j = v.min;
    else
        j = nlohmann::json::array({v.min, v.max});
}

// Lists the authored settings only; the running state, such as time_ and particles_, is left out.
void ParticleSystem::Fields(FieldVisitor& visit) {
    visit("duration", duration);
    visit("looping", looping);
    visit("startLifetime", startLifetime);
    visit("startSpeed", startSpeed);
    visit("startSize", startSize);
    visit("startColor", startColor);
    visit("startColors", startColors);
    visit("gravityModifier", gravityModifier);
    visit("drag", drag);
    visit("emissionRate", emissionRate);
    visit("bursts", bursts);
    visit("shape", shape);
    visit("maxParticles", maxParticles);
    visit("simulationSpace", simulationSpace);
    visit("playOnAwake", playOnAwake);
    visit("useUnscaledTime", useUnscaledTime);
    visit("emissionEnabled", emissionEnabled);
}

void ParticleSystem::Awake() {
    std::string where = "ParticleSystem \"" + PathOf(*gameObject()) + "\": ";
    if (!(duration > 0.0f)) Log::Warning(where + "duration must be greater than 0; it runs as 0.001 s");
    for (size_t i = 0; i < bursts.size(); ++i)
        if (bursts[i].time < 0.0f || bursts[i].time > duration)
            Log::Warning(where + "bursts[" + std::to_string(i) + "] at " + std::to_string(bursts[i].time) +
                         " s lies outside the cycle and never fires");
}

void ParticleSystem::OnEnable() {
    if (!playOnAwake) return;
    Clear();
    // Not Play, which would do nothing if the system was still playing when it was disabled.
    Restart();
}

void ParticleSystem::Update() {
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void ParticleSystem::Play() {
    if (!playing_) Restart();
}

void ParticleSystem::Restart() {
    playing_ = true;
    time_ = 0.0;
    rateCarry_ = 0.0;
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
}

bool ParticleSystem::isEmitting() const {
    // Once a non-looping cycle is over, Simulate holds time_ at the cycle length, so this stays
    // false until a restart.
    return playing_ && emissionEnabled && (looping || time_ < cycleLength());
}

float ParticleSystem::cycleLength() const {
    return std::max(duration, kShortestCycle);
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& particle) const {
    // Local particles go through the transform as it is now and so follow the object; world ones
    // stay where they flew.
    return simulationSpace == ParticleSimulationSpace::World ? particle.position
                                                             : transform().TransformPoint(particle.position);
}

void ParticleSystem::Simulate(float seconds) {
    float dt = std::max(seconds, 0.0f);
    // Dead particles go first, which makes room under maxParticles for those emitted later in this
    // frame.
    std::erase_if(particles_, [dt](Particle& p) {
        p.age += dt;
        return p.age >= p.lifetime;
    });
    glm::vec3 gravity = kGravity * gravityModifier;
    // Local velocities are in the object's axes, so gravity is turned into them and still pulls
    // down in the world when the object is tilted.
    if (simulationSpace == ParticleSimulationSpace::Local)
        gravity = transform().InverseTransformDirection(gravity);
    // Exponential, so drag alone slows a particle equally at any frame rate: with drag 1 about 37
    // % of the speed is left after one second, in one step or in many.
    float keep = drag > 0.0f ? std::exp(-drag * dt) : 1.0f;
    for (Particle& p : particles_) {
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
    }
    if (!playing_) return;

    double length = cycleLength();
    double from = time_;
    double to = time_ + dt;
    if (looping) {
        // Finishes every cycle the frame reaches the end of and carries the rest over. With length
        // 5, time_ 4.9 and dt 0.3 it emits over 4.9 to 5, then over 0 to 0.2, and time_ becomes
        // 0.2.
        while (to >= length) {
            EmitOver(from, length, false);
            from = 0.0;
            to -= length;
        }
        EmitOver(from, to, false);
        time_ = to;
    } else {
        if (from < length) {
            double end = std::min(to, length);
            EmitOver(from, end, end >= length);  // a burst at the very end still fires
        }
        // Held at the end, so later frames skip the emission above and the last burst cannot fire
        // twice.
        time_ = std::min(to, length);
        if (time_ >= length && particles_.empty()) playing_ = false;
    }
}

void ParticleSystem::EmitOver(double from, double to, bool includeEnd) {
    // The cycle time still advances in Simulate, so bursts passed while emission is off are
    // skipped, not made up for.
    if (!emissionEnabled) return;
    if (to > from && emissionRate > 0.0f) {
        // Fractions carry over between frames: at 25 per second and 0.1 s frames, 2.5 are owed, 2
        // are emitted and 0.5 is kept, so the next frame emits 3. The tolerance can leave the
        // carry slightly below zero, which keeps the long-term total right.
        rateCarry_ += static_cast<double>(emissionRate) * (to - from);
        double due = std::floor(rateCarry_ + kRateTolerance);
        rateCarry_ -= due;
        Emit(static_cast<int>(due));
    }
    for (const ParticleBurst& burst : bursts) {
        double t = burst.time;
        // The start counts and the end does not, so a burst on the border of two frames fires
        // once, in the later one.
        if (t >= from && (t < to || (includeEnd && t <= to))) Emit(burst.count);
    }
}

void ParticleSystem::Emit(int count) {
    // Particles over the cap are dropped, not postponed; a count of 0 or less emits nothing.
    for (int i = 0; i < count && particleCount() < maxParticles; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    // The order of the random draws below is part of what a seed reproduces: reordering them, or
    // filling startColors, which adds a draw, changes the particles that follow.
    Particle p;
    p.lifetime = Random::EffectRange(startLifetime.min, startLifetime.max);
    float speed = Random::EffectRange(startSpeed.min, startSpeed.max);
    p.size = Random::EffectRange(startSize.min, startSize.max);
    p.color = startColor;
    if (!startColors.empty()) {
        size_t pick = static_cast<size_t>(Random::EffectValue() * static_cast<float>(startColors.size()));
        // With 4 colours a draw of 0.6 gives 2.4 and picks index 2; the min keeps a product that
        // reaches the size on the last colour.
        p.color = startColors[std::min(pick, startColors.size() - 1)];
    }

    const float turn = glm::two_pi<float>();
    glm::vec3 direction;
    glm::vec3 origin;
    if (shape.type == ParticleShapeType::Sphere) {
        // An even draw of z with an even angle around it spreads directions evenly over the
        // sphere; the max below keeps rounding from giving sqrt a negative number.
        float z = 2.0f * Random::EffectValue() - 1.0f;
        float phi = turn * Random::EffectValue();
        float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
        direction = glm::vec3(ring * std::cos(phi), ring * std::sin(phi), z);
        // The cube root fills the ball evenly instead of crowding the centre: a draw of 0.125
        // lands at half the radius.
        origin = direction * (shape.radius * std::cbrt(Random::EffectValue()));
    } else {
        // Uniform over the cap of directions within the angle.
        float cosMax = std::cos(glm::radians(std::clamp(shape.angle, 0.0f, 180.0f)));
        // Drawing the cosine evenly, not the angle, avoids crowding around the axis. At 60 degrees
        // cosMax is 0.5, so a draw of 0 flies straight along +z and a draw of 1 flies 60 degrees
        // off it.
        float cosTheta = 1.0f - Random::EffectValue() * (1.0f - cosMax);
        float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        float phi = turn * Random::EffectValue();
        direction = glm::vec3(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
        // The square root spreads starts evenly over the disc: a draw of 0.25 lands at half the
        // radius.
        float r = shape.radius * std::sqrt(Random::EffectValue());
        float psi = turn * Random::EffectValue();
        origin = glm::vec3(r * std::cos(psi), r * std::sin(psi), 0.0f);
    }
    p.velocity = direction * speed;
    if (simulationSpace == ParticleSimulationSpace::World) {
        // Converted once at birth, so moving the object later does not drag its world-space
        // particles along.
        p.position = transform().TransformPoint(origin);
        p.velocity = transform().TransformDirection(p.velocity);
    } else {
        p.position = origin;
    }
    particles_.push_back(p);
}
