#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "session/FadeIn.h"

// The tool-unlock progress of the win panel: during the first six wins a tool picture fills in
// two halves, one per win; a full picture plays the unlock effect and opens the tool-unlock
// panel. From the seventh win on one of the other pictures is shown instead.
class OpenThemeManager : public Component {
public:
    static Ref<OpenThemeManager> Instance() { return FindInstance(_instance); }

    glm::vec3 newScaleWinUı{1.0f};
    Ref<GameObject> WinUIBg;
    Ref<FadeIn> UnlockUIFadeIn;
    Ref<GameObject> NextTheme;
    Ref<GameObject> WinUIbBMini;
    Ref<GameObject> ToolUnlockUI;
    float ToolUnlockUIDelay = 0.0f;
    Ref<GameObject> ToolUnlockUIimg;
    Ref<GameObject> WinUIimgGo;
    Ref<GameObject> _particle;
    Ref<Image> _frontImg;
    Ref<Image> _backImg;
    Ref<Text> _text;
    // Sprites: one tool picture per pair of wins, and its background.
    std::vector<std::string> _toolimgs;
    std::vector<std::string> _toolimgsBG;
    std::vector<Ref<GameObject>> _otherimgs;

    void Start() override;
    void StartEndUI();
    void StartToolUnlockUI();
    void CloseToolUnlockUI();

    void Fields(FieldVisitor& visit) override;

private:
    Routine Progress(int levelCount);
    void AfterFill(float end);

    static inline Ref<OpenThemeManager> _instance;
    RoutineHandle progress_;
};
