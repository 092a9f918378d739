#include "session/WinUIDelays.h"

#include "platform/tween/Tweens.h"
#include "session/LevelManager.h"

namespace {
// Shows the object later; a panel destroyed in the meantime is simply skipped.
void ShowAfter(float delay, const Ref<GameObject>& object) {
    Tweens::DelayedCall(delay, [object] {
        if (object) object->SetActive(true);
    });
}
}  // namespace

void WinUIDelays::StartJob() {
    OtherImgs->SetActive(false);
    _firstIMG->SetActive(false);
    _nextTheme->SetActive(false);
    _RewardParent->SetActive(false);
    _ClaimButton->SetActive(false);

    // The count was already advanced by the win; read it now, not when the call runs.
    bool beforeSeventhWin = LevelManager::LevelCount < 7;
    ShowAfter(_firstIMGDelay, _firstIMG);
    ShowAfter(_nextThemeDelay, beforeSeventhWin ? _nextTheme : OtherImgs);
    ShowAfter(_RewardParentDelay, _RewardParent);
    ShowAfter(_ClaimButtonDelay, _ClaimButton);
}
