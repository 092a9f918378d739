/*
 * Fills the type registry with a table that ties text names to component classes and to the member
 * functions that can be called by name. Register hands back an object whose Method calls chain, so
 * each block belongs to one class. The strings are independent of the C++ identifiers: after a
 * rename in the code, data that uses the old name still matches as long as the string here is left
 * alone.
 */
#include "session/RegisterSessionTypes.h"

#include "platform/core/TypeRegistry.h"
#include "session/ButtonBump.h"
#include "session/CameraManager.h"
#include "session/FadeIn.h"
#include "session/FinishCelebration.h"
#include "session/FollowZ.h"
#include "session/GameControl.h"
#include "session/GameManager.h"
#include "session/LandscapeLayout.h"
#include "session/LevelManager.h"
#include "session/Preloader.h"
#include "session/ProgressBarManager.h"
#include "session/SettingDropDown.h"
#include "session/ShowSystemInfo.h"
#include "session/TacManager.h"
#include "session/Tutorial.h"
#include "session/TutorialManager.h"
#include "session/UIGOFolloeFinger.h"
#include "session/UIManager.h"
#include "session/UpgradeManager.h"
#include "session/WinUIDelays.h"
#include "session/WrongToolHint.h"

// A new session component needs its include above and an entry here, and a method that data should
// call by name needs its own Method link in the chain.
void RegisterSessionTypes() {
    TypeRegistry& types = TypeRegistry::Get();
    types.Register<GameControl>("GameControl");
    // The strings repeat the spelling of the C++ methods, ChangeEedPrefabLaction included;
    // respelling one here would break data that calls it by the present name.
    types.Register<GameManager>("GameManager")
        .Method("BeforeGameStartButton", &GameManager::BeforeGameStartButton)
        .Method("WinToBeforeFunction", &GameManager::WinToBeforeFunction)
        .Method("addLevelEndCoin", &GameManager::addLevelEndCoin)
        .Method("ToggleHaptic", &GameManager::ToggleHaptic)
        .Method("WinGame", &GameManager::WinGame)
        .Method("Fail", &GameManager::Fail)
        .Method("ChangeAllCharsCanPlay", &GameManager::ChangeAllCharsCanPlay)
        .Method("ChangeEedPrefabLaction", &GameManager::ChangeEedPrefabLaction);
    // IncLevelCount and SendNewLevel serve play, while the other five fill and check the name
    // lists. Queries such as GetLevelCount and PlayerCountFor are not entered and stay with C++
    // callers.
    types.Register<LevelManager>("LevelManager")
        .Method("IncLevelCount", &LevelManager::IncLevelCount)
        .Method("SendNewLevel", &LevelManager::SendNewLevel)
        .Method("GetLevelNames", &LevelManager::GetLevelNames)
        .Method("SetLevelNames", &LevelManager::SetLevelNames)
        .Method("CheckLevelNames", &LevelManager::CheckLevelNames)
        .Method("GetBonuseNames", &LevelManager::GetBonuseNames)
        .Method("CheckBonusNames", &LevelManager::CheckBonusNames);
    types.Register<UIManager>("UIManager")
        .Method("SetUI", &UIManager::SetUI)
        .Method("AddCoin", &UIManager::AddCoin)
        .Method("BumpCoin", &UIManager::BumpCoin)
        .Method("resetGainedCoin", &UIManager::resetGainedCoin)
        .Method("SetCoinFast", &UIManager::SetCoinFast)
        .Method("ToggleInLevelCoin", &UIManager::ToggleInLevelCoin)
        .Method("toggleToolMenu", &UIManager::toggleToolMenu);
    types.Register<UpgradeManager>("UpgradeManager")
        .Method("Buy", &UpgradeManager::Buy)
        .Method("ActivateUpgradeButton", &UpgradeManager::ActivateUpgradeButton)
        .Method("SpawnParticle", &UpgradeManager::SpawnParticle);
    // A call of EndGame by name shows at the bar's next Update, as it only sets a flag. SetData,
    // which takes object pointers, is not entered.
    types.Register<ProgressBarManager>("ProgressBarManager").Method("EndGame", &ProgressBarManager::EndGame);
    types.Register<CameraManager>("CameraManager");
    types.Register<FinishCelebration>("FinishCelebration");
    types.Register<Preloader>("Preloader");
    types.Register<WinUIDelays>("WinUIDelays").Method("StartJob", &WinUIDelays::StartJob);
    types.Register<FadeIn>("FadeIn");
    // Type and method names differ only in the case of the first letter, so the capital matters in
    // data that uses them.
    types.Register<ButtonBump>("ButtonBump").Method("buttonBump", &ButtonBump::buttonBump);
    types.Register<TacManager>("TacManager").Method("ClearTrans", &TacManager::ClearTrans);
    types.Register<FollowZ>("FollowZ");
    types.Register<UIGOFolloeFinger>("UIGOFolloeFinger");
    types.Register<ShowSystemInfo>("ShowSystemInfo");
    types.Register<LandscapeLayout>("LandscapeLayout");
    types.Register<SettingDropDown>("SettingDropDown").Method("Change", &SettingDropDown::Change);
    types.Register<Tutorial>("Tutorial");
    types.Register<TutorialManager>("TutorialManager")
        .Method("ShowTutorial", &TutorialManager::ShowTutorial)
        .Method("FinishTutorial", &TutorialManager::FinishTutorial);
    types.Register<WrongToolHint>("WrongToolHint");
}
