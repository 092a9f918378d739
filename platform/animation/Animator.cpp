/*
 * Plays one named state at a time: Begin picks the clip and resets the playhead, then LateUpdate
 * binds tracks to objects if the clip changed, moves the playhead and writes the pose. Starting a
 * state therefore touches no transform until the next LateUpdate. bindings_ lasts for one clip,
 * while rest_ carries over from state to state, because relative clips and the return to the
 * authored pose both need the values from before the first write.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void Animator::Awake() {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name.empty()) {
            Log::Warning("Animator \"" + ObjectPath() + "\": states[" + std::to_string(i) +
                         "] has no name and cannot be played");
            continue;
        }
        // Looks only at earlier states, so each pair is reported once: three equal names give
        // three warnings.
        for (size_t j = 0; j < i; ++j)
            if (states[j].name == states[i].name)
                Log::Warning("Animator \"" + ObjectPath() + "\": two states are named \"" + states[i].name +
                             "\"; the first one plays");
    }
    if (defaultState.empty()) return;
    // Goes through Begin, not Play, so the default state leaves playCount_ at 0.
    if (const AnimatorState* state = FindState(defaultState))
        Begin(*state);
    else
        Log::Warning("Animator \"" + ObjectPath() + "\": the default state \"" + defaultState +
                     "\" is not one of its states");
}

void Animator::OnEnable() {
    if (!hidden_) return;  // the first enabling, right after Awake, starts nothing again
    hidden_ = false;
    if (!restartWhenShown) return;
    if (const AnimatorState* state = FindState(currentState_)) Begin(*state);
}

void Animator::OnDisable() {
    hidden_ = true;
}

// The pointer leads into states and holds only until that vector changes.
const AnimatorState* Animator::FindState(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const AnimatorState& state : states)
        if (state.name == name) return &state;
    return nullptr;
}

void Animator::Play(const std::string& stateName) {
    const AnimatorState* state = FindState(stateName);
    if (!state) {
        Log::Warning("Animator \"" + ObjectPath() + "\" has no state \"" + stateName + "\"; " +
                     (currentState_.empty() ? std::string("it stays without a state")
                                            : "\"" + currentState_ + "\" goes on"));
        return;
    }
    Begin(*state);
    ++playCount_;
}

void Animator::Begin(const AnimatorState& state) {
    // Replaying the same state with the same clip keeps its bindings; the clip is compared too,
    // since states is public and its clip may have been swapped.
    if (state.name != currentState_ || clip_ != state.clip) {
        bindPending_ = true;
        bindings_.clear();  // they point into the clip being replaced
    }
    currentState_ = state.name;
    clip_ = state.clip;
    stateSpeed_ = state.speed;
    loop_ = state.loop.value_or(clip_ && clip_->loop);
    // The sign of the product decides: speeds -1 and 1 start at the end, -1 and -1 at 0.
    playhead_ = stateSpeed_ * speed < 0.0f ? duration() : 0.0;
    fresh_ = true;
}

float Animator::normalizedTime() const {
    float length = duration();
    if (currentState_.empty() || length <= 0.0f) return 0.0f;
    return static_cast<float>(playhead_ / length);
}

bool Animator::isPlaying() const {
    if (currentState_.empty() || duration() <= 0.0f) return false;
    if (loop_) return true;
    // Begin puts the playhead at the far end from this limit, so a state counts as playing before
    // its first sample.
    return stateSpeed_ * speed < 0.0f ? playhead_ > 0.0 : playhead_ < duration();
}

void Animator::LateUpdate() {
    if (currentState_.empty()) return;
    if (bindPending_) Bind();
    if (fresh_) {
        // The frame's delta is left out here, so even a long frame shows the start of the clip.
        fresh_ = false;
    } else {
        float delta =
            updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
        playhead_ += static_cast<double>(delta) * stateSpeed_ * speed;
        // Stopping exactly on the limit is what lets isPlaying turn false.
        if (!loop_) playhead_ = std::clamp(playhead_, 0.0, static_cast<double>(duration()));
    }
    Sample();
}

void Animator::Bind() {
    bindPending_ = false;
    bindings_.clear();
    if (clip_) {
        std::vector<std::string> missing;
        for (const AnimationTrack& track : clip_->tracks) {
            GameObject* target = track.path.empty() ? gameObject() : gameObject()->Find(track.path);
            if (!target) {
                // Several tracks may share a missing path; one warning covers them.
                if (std::find(missing.begin(), missing.end(), track.path) == missing.end()) {
                    missing.push_back(track.path);
                    Log::Warning("Animator \"" + ObjectPath() + "\", state \"" + currentState_ +
                                 "\": no child \"" + track.path + "\"; its tracks are skipped");
                }
                continue;
            }
            // A value already recorded is reused: by now the property may hold an animated pose,
            // and relative offsets would pile up on it.
            auto known = std::find_if(rest_.begin(), rest_.end(), [&](const RestValue& r) {
                return r.target == target && r.property == track.property;
            });
            if (known == rest_.end()) {
                const Transform& t = target->transform();
                glm::vec3 vector =
                    track.property == AnimatedProperty::LocalScale ? t.localScale() : t.localPosition();
                known =
                    rest_.insert(rest_.end(), RestValue{target, track.property, vector, t.localRotation()});
            }
            // An index, not a pointer, because a later insert may move the elements of rest_.
            bindings_.push_back({&track, target, static_cast<size_t>(known - rest_.begin())});
        }
    }
    // What the new state leaves alone goes back to its authored pose.
    for (const RestValue& rest : rest_) {
        GameObject* target = rest.target.get();
        if (!target) continue;
        bool animated = std::any_of(bindings_.begin(), bindings_.end(), [&](const Binding& b) {
            return b.target == target && b.track->property == rest.property;
        });
        // Sample overwrites these in the same LateUpdate. A state without a clip has no bindings,
        // so everything recorded goes back.
        if (animated) continue;
        Transform& t = target->transform();
        switch (rest.property) {
            case AnimatedProperty::LocalPosition:
                t.SetLocalPosition(rest.vector);
                break;
            case AnimatedProperty::LocalRotation:
                t.SetLocalRotation(rest.rotation);
                break;
            case AnimatedProperty::LocalScale:
                t.SetLocalScale(rest.vector);
                break;
        }
    }
}

void Animator::Sample() {
    float length = duration();
    double time = playhead_;
    if (loop_ && length > 0.0f) {
        time = std::fmod(time, static_cast<double>(length));
        // fmod keeps the sign, so backward play needs the shift: with length 2, playhead 5 samples
        // 1, and -0.5 samples 1.5.
        if (time < 0.0) time += length;
    }
    bool relative = clip_ && clip_->relative;
    for (const Binding& binding : bindings_) {
        GameObject* target = binding.target.get();
        if (!target) continue;
        glm::vec3 value = binding.track->Evaluate(static_cast<float>(time));
        const RestValue& rest = rest_[binding.rest];
        Transform& t = target->transform();
        switch (binding.track->property) {
            case AnimatedProperty::LocalPosition:
                t.SetLocalPosition(relative ? rest.vector + value : value);
                break;
            case AnimatedProperty::LocalRotation: {
                glm::quat turn = Transform::EulerToQuat(value);
                // The order matters: the keyed turn is applied within the rest rotation's own
                // axes.
                t.SetLocalRotation(relative ? rest.rotation * turn : turn);
                break;
            }
            case AnimatedProperty::LocalScale:
                t.SetLocalScale(relative ? rest.vector * value : value);
                break;
        }
    }
}

std::string Animator::ObjectPath() const {
    std::string path = name();
    for (GameObject* o = gameObject()->parent(); o; o = o->parent()) path = o->name() + "/" + path;
    return path;
}
