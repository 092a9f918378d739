/*
 * Drives the win panel's tool progress from LevelManager::LevelCount. StartEndUI shows either a
 * tool picture or, for later wins, one of the other pictures; for a tool it then waits out a delay
 * and runs the Progress routine, which moves the fill and its label. A fill that ends at 1.0 goes
 * on through AfterFill to StartToolUnlockUI, which swaps the win background for the unlock panel.
 * CloseToolUnlockUI hides the front picture and its holder, which StartEndUI switches on again.
 */
#include "themes/OpenThemeManager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/tween/Tweens.h"
#include "session/LevelManager.h"
#include "session/WinUIDelays.h"

namespace {
float Lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// The picture of a won-level count in a list that repeats; an empty list was reported at start.
template <class T>
const T* Cycled(const std::vector<T>& list, int index) {
    if (list.empty()) return nullptr;
    int count = static_cast<int>(list.size());
    // In C++ the remainder takes the sign of the left operand, so adding count brings a negative
    // index back into range: with three entries, 7 gives 1 and -1 gives 2.
    return &list[static_cast<size_t>(((index % count) + count) % count)];
}

std::string Percent(float amount) {
    // The cast drops the fraction, so 0.509 shows as %50.
    return "%" + std::to_string(static_cast<int>(amount * 100.0f));
}
}  // namespace

void OpenThemeManager::Fields(FieldVisitor& visit) {
    visit("newScaleWinUı", newScaleWinUı);
    visit("WinUIBg", WinUIBg);
    visit("UnlockUIFadeIn", UnlockUIFadeIn);
    visit("NextTheme", NextTheme);
    visit("WinUIbBMini", WinUIbBMini);
    visit("ToolUnlockUI", ToolUnlockUI);
    visit("ToolUnlockUIDelay", ToolUnlockUIDelay);
    visit("ToolUnlockUIimg", ToolUnlockUIimg);
    visit("WinUIimgGo", WinUIimgGo);
    visit("_particle", _particle);
    visit("_frontImg", _frontImg);
    visit("_backImg", _backImg);
    visit("_text", _text);
    visit("_toolimgs", _toolimgs);
    visit("_toolimgsBG", _toolimgsBG);
    visit("_otherimgs", _otherimgs);
}

void OpenThemeManager::Start() {
    if (_toolimgs.empty())
        Log::Error("OpenThemeManager._toolimgs: no tool picture, so the unlock progress shows none");
    if (_toolimgsBG.empty())
        Log::Error("OpenThemeManager._toolimgsBG: no background picture for the tool pictures");
    if (_otherimgs.empty())
        Log::Error("OpenThemeManager._otherimgs: no picture for the wins from the seventh on");
}

void OpenThemeManager::StartEndUI() {
    const int L = LevelManager::LevelCount;
    WinUIBg->SetActive(true);
    WinUIbBMini->SetActive(false);
    _frontImg->SetEnabled(true);
    WinUIimgGo->SetActive(true);

    if (L >= 7) {
        NextTheme->SetActive(false);
        // One picture at a time: the one an earlier win showed makes way.
        for (const Ref<GameObject>& picture : _otherimgs)
            if (picture) picture->SetActive(false);
        // The count itself is the index: with three pictures, win 7 shows entry 1 and win 8 entry
        // 2.
        if (const Ref<GameObject>* other = Cycled(_otherimgs, L); other && *other) (*other)->SetActive(true);
        return;
    }

    // Two wins share one tool: counts 1 and 2 give k = 0, 3 and 4 give 1, 5 and 6 give 2.
    const int k = (L - 1) / 2;
    // The pictures are drawn shapes without a pixel size of their own: the authored rects are
    // their native sizes.
    if (const std::string* tool = Cycled(_toolimgs, k)) _frontImg->SetSprite(*tool);
    if (const std::string* background = Cycled(_toolimgsBG, k)) _backImg->SetSprite(*background);
    _backImg->transform().SetLocalScale(newScaleWinUı);
    // Copied after the front sprite is set, so the unlock panel shows the same tool as the
    // progress picture.
    if (Image* unlockPicture = ToolUnlockUIimg->GetComponent<Image>())
        unlockPicture->SetSprite(_frontImg->sprite);
    // Shows the share already earned while the delay runs: 0 for an odd count, 0.5 for an even
    // one.
    _frontImg->SetFillAmount(static_cast<float>((L - 1) % 2) * 0.5f);

    // A routine still running from an earlier call would write the same fill and label.
    progress_.Stop();
    Ref<OpenThemeManager> self = this;
    Ref<WinUIDelays> delays = WinUIDelays::I();
    if (!delays) Log::Warning("OpenThemeManager: the scene has no WinUIDelays; the fill starts at once");
    Tweens::DelayedCall(delays ? delays->_nextThemeDelay : 0.0f, [self, L] {
        if (self) self->progress_ = self->StartRoutine(self->Progress(L));
    });
}

Routine OpenThemeManager::Progress(int L) {
    const float start = static_cast<float>((L - 1) % 2) * 0.5f;
    float end = static_cast<float>(L % 2) * 0.5f;
    // An even count completes the picture, yet L % 2 is 0 for it. Win 3 runs from 0 to 0.5, win 4
    // from 0.5 to 1.0.
    if (end == 0.0f) end = 1.0f;
    float t = 0.0f;
    while (t < 1.0f) {
        // Summing frame time makes the fill last about one second at any frame rate; Lerp clamps
        // the overshoot of the last frame.
        t += Time::deltaTime();
        float amount = Lerp(start, end, t);
        _text->SetText(Percent(amount));
        _frontImg->SetFillAmount(amount);
        co_await EndOfFrame{};
    }
    _text->SetText("%" + std::to_string(static_cast<int>(std::lround(end * 100.0f))));
    _frontImg->SetFillAmount(end);
    Ref<OpenThemeManager> self = this;
    Tweens::DelayedCall(ToolUnlockUIDelay, [self, end] {
        if (self) self->AfterFill(end);
    });
}

void OpenThemeManager::AfterFill(float end) {
    // The exact comparison works because Progress passes on a constant, 0.5 or 1.0, and not a
    // summed value. A half-filled picture ends the sequence here.
    if (end != 1.0f) return;
    // Off and on again restarts the effect from its first particle.
    _particle->SetActive(false);
    _particle->SetActive(true);
    Ref<OpenThemeManager> self = this;
    Tweens::DelayedCall(0.5f, [self] {
        if (self) self->StartToolUnlockUI();
    });
}

void OpenThemeManager::StartToolUnlockUI() {
    ToolUnlockUI->SetActive(true);
    UnlockUIFadeIn->StartRoutine(UnlockUIFadeIn->SpriteFade(UnlockUIFadeIn->duration));
    WinUIBg->SetActive(false);
    WinUIbBMini->SetActive(true);
}

void OpenThemeManager::CloseToolUnlockUI() {
    ToolUnlockUI->SetActive(false);
    _frontImg->SetEnabled(false);
    WinUIimgGo->SetActive(false);
}
