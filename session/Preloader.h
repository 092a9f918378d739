#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/resources/SceneLoad.h"
#include "platform/ui/CanvasGroup.h"

// The logo scene: shows the logo for a minimum time behind a full-screen cover while the main
// scene loads in the background, closes the cover and switches to the main scene.
class Preloader : public Component {
public:
    int mainSceneIndex = 1;
    Ref<CanvasGroup> fadeGroup;    // opacity 1 hides the logo
    float minimumLogoTime = 3.0f;  // from app start
    float fadeInTime = 1.0f;
    float fadeOutTime = 1.0f;
    float loadTime = 0.0f;
    bool shouldLoadNextScene = false;  // the closing fade has completed
    float fadeOutTimer = 0.0f;
    bool shouldFadeOut = false;  // the main scene is read and waits for activation

    void Start() override;
    void Update() override;
    Routine LoadMainSceneAsync();

    void Fields(FieldVisitor& visit) override {
        visit("mainSceneIndex", mainSceneIndex);
        visit("fadeGroup", fadeGroup);
        visit("minimumLogoTime", minimumLogoTime);
        visit("fadeInTime", fadeInTime);
        visit("fadeOutTime", fadeOutTime);
    }

private:
    void SetCover(float opacity);
};
