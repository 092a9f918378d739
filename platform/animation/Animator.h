#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Component.h"

// An optional flag: absent or null leaves the decision to someone else (the clip's own loop flag).
template <>
struct Codec<std::optional<bool>> {
    static std::string Name() { return "bool or null"; }
    static void Read(const nlohmann::json& j, std::optional<bool>& v, FieldReadContext& context) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        bool flag = false;
        Codec<bool>::Read(j, flag, context);
        v = flag;
    }
    static void Write(nlohmann::json& j, const std::optional<bool>& v, FieldWriteContext&) {
        j = v ? nlohmann::json(*v) : nlohmann::json(nullptr);
    }
};

// One state an animator can play by name.
struct AnimatorState {
    std::string name;
    AnimationClipRef clip;     // a clip file path or an inline clip; none plays nothing
    float speed = 1.0f;        // multiplies time; negative plays backwards from the end
    std::optional<bool> loop;  // absent: the clip's own flag

    void Fields(FieldVisitor& visit) {
        visit("name", name);
        visit("clip", clip);
        visit("speed", speed);
        visit("loop", loop);
    }
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

template <>
struct EnumNames<AnimatorUpdateMode> {
    static std::vector<std::string> Get() { return {"Normal", "UnscaledTime"}; }
};

// Plays named states; a state's clip moves child objects of this one by their local transforms.
//
// Sampling happens in LateUpdate, after every frame hook, routine and tween of the frame, so the
// pose a frame ends with is the animated one (an animated property wins over a tween of it).
// The first sample of a state is its first frame (time 0); time then advances by the frame's
// delta (scaled, or unscaled in UnscaledTime mode) times the state's and the animator's speed.
// A looping clip wraps; a non-looping one holds its last frame. A disabled animator or an
// inactive object does not sample and its time stands still; re-activation resumes, or, with
// restartWhenShown, starts the current state again from its beginning (a flash that plays
// each time its object is shown).
// When a state starts, every property the previous states animated but the new one does not is
// put back to the value it had before this animator first touched it.
// Several animators writing the same property: the one created later wins (it samples later).
class Animator : public Component {
public:
    // Starts a state from its beginning, also the one already playing. An unknown name logs a
    // warning naming this object and the state, and the current state goes on.
    void Play(const std::string& stateName);
    const std::string& currentState() const { return currentState_; }
    // The position in the clip over its duration: a looping state counts its cycles (2.5 is half
    // way through the third), a non-looping one stays within 0..1. 0 without a state or clip.
    float normalizedTime() const;
    // A state is running: looping, or not yet at its end.
    bool isPlaying() const;
    int playCount() const { return playCount_; }  // accepted Play calls
    const AnimatorState* FindState(const std::string& name) const;

    void Fields(FieldVisitor& visit) override {
        visit("states", states);
        visit("defaultState", defaultState);
        visit("updateMode", updateMode);
        visit("speed", speed);
        visit("restartWhenShown", restartWhenShown);
    }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    std::vector<AnimatorState> states;
    std::string defaultState;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    float speed = 1.0f;  // multiplies every state's speed (a run cycle matched to the racer's pace)
    bool restartWhenShown = false;

private:
    struct Binding {
        const AnimationTrack* track;
        Ref<GameObject> target;
        size_t rest;  // index into rest_
    };
    // What a property was before this animator first wrote it.
    struct RestValue {
        Ref<GameObject> target;
        AnimatedProperty property;
        glm::vec3 vector;
        glm::quat rotation;
    };

    void Begin(const AnimatorState& state);
    void Bind();
    void Sample();
    float duration() const { return clip_ ? clip_->duration : 0.0f; }
    std::string ObjectPath() const;

    std::string currentState_;
    AnimationClipRef clip_;  // of the current state, kept alive while it plays
    float stateSpeed_ = 1.0f;
    bool loop_ = false;
    double playhead_ = 0.0;  // seconds into the clip, not wrapped
    bool fresh_ = false;     // started since the last sample: the next sample is at the start
    bool bindPending_ = false;
    std::vector<Binding> bindings_;
    std::vector<RestValue> rest_;
    int playCount_ = 0;
    bool hidden_ = false;  // disabled or deactivated since it was last enabled
};
