#pragma once

#include "core/Singleton.h"

// The follow camera: every frame and every physics step it moves the main camera (the object
// tagged "MainCamera") toward the target plus an offset and turns it toward its goal rotation.
class CameraManager : public Component {
public:
    static Ref<CameraManager> Instance() { return FindInstance(_instance); }

    static inline Ref<GameObject> _target;
    static inline Ref<GameObject> _lookAtTarget;
    glm::vec3 _offset{0.0f};
    glm::vec3 _camRotation{0.0f};
    float _followSpeed = 6.0f;
    float _followSpeedy = 6.0f;
    float _rotateSpeed = 6.0f;
    float _lookAtValue = 0.0f;
    float _xValue = 0.0f;
    bool _followWithXOffset = false;
    bool _makeCamChildOfTarget = false;
    Ref<GameObject> _camChildForData;

    static inline Ref<GameObject> _cam;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void SetTarget(GameObject* tr, GameObject* lookAtTarget);

    void Fields(FieldVisitor& visit) override {
        visit("_offset", _offset);
        visit("_camRotation", _camRotation);
        visit("_followSpeed", _followSpeed);
        visit("_followSpeedy", _followSpeedy);
        visit("_rotateSpeed", _rotateSpeed);
        visit("_lookAtValue", _lookAtValue);
        visit("_xValue", _xValue);
        visit("_followWithXOffset", _followWithXOffset);
        visit("_makeCamChildOfTarget", _makeCamChildOfTarget);
        visit("_camChildForData", _camChildForData);
    }

private:
    void Follow();
    static inline Ref<CameraManager> _instance;
};
