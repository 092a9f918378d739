#include "session/UpgradeManager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/Log.h"
#include "platform/device/Haptics.h"
#include "platform/resources/Resources.h"
#include "platform/tween/Tweens.h"
#include "racers/ToolSwitch.h"
#include "session/SaveSystem.h"
#include "session/UIManager.h"
#include "sound/UISounds.h"

namespace {
constexpr int kMostUpgradesWithMenuOpen = 4;

void HideToolMenu() {
    UIManager::Instance()->ToolMenuObject->SetActive(false);
}
}  // namespace

void UpgradeManager::Fields(FieldVisitor& visit) {
    visit("particleDelay", particleDelay);
    visit("particle", particle);
    visit("particleLifetime", particleLifetime);
    visit("UpgradeButtonsList", UpgradeButtonsList);
    visit("upgradedToolMaterial", upgradedToolMaterial);
    visit("reset", reset);
}

void UpgradeManager::Save() {
    if (!saving_) return;
    // A save that fails (a full disk) is logged; the level set-up and the purchase go on.
    try {
        SaveSystem::SavePlayer(data);
    } catch (const std::exception& e) {
        Log::Error(std::string("the upgrades were not saved: ") + e.what());
    }
}

void UpgradeManager::SaveBlankRecord() {
    int count = static_cast<int>(UpgradeButtonsList.size());
    data = SaveData(count, count);
    Save();
}

void UpgradeManager::Awake() {
    buying_.assign(UpgradeButtonsList.size(), false);
    if (reset) SaveBlankRecord();
    std::optional<SaveData> loaded;
    try {
        loaded = SaveSystem::LoadSaveData();
    } catch (const std::exception& e) {
        // A file that is there but cannot be read must not be replaced by a blank one: this
        // session plays from a blank record and writes nothing.
        Log::Error(std::string("the upgrades cannot be read, and are not saved this session: ") + e.what());
        saving_ = false;
    }
    if (loaded)
        data = std::move(*loaded);
    else
        SaveBlankRecord();
    // A record from a version with fewer tools gets false flags for the new ones; extra flags of a
    // longer record are kept for the next save.
    data.ExtendTo(static_cast<int>(UpgradeButtonsList.size()));
    for (size_t i = 0; i < UpgradeButtonsList.size(); ++i) {
        UpgradeButtonsList[i].isBought = data.isBought[i];
        UpgradeButtonsList[i].isToolActive = data.isToolActive[i];
    }
}

void UpgradeManager::Start() {
    HideToolMenu();
    for (UpgradeButtons& entry : UpgradeButtonsList) {
        if (entry.isBought) {
            ++buttonsBought;
            if (buttonsBought > kMostUpgradesWithMenuOpen) HideToolMenu();
        }
        entry.upgradeButton->SetActive(!entry.isBought && entry.isToolActive);
        if (entry.boughtMark) entry.boughtMark->SetActive(entry.isBought);
    }
}

void UpgradeManager::ActivateUpgradeButton(int index) {
    UpgradeButtons& entry = UpgradeButtonsList.at(static_cast<size_t>(index));
    if (entry.isBought) return;
    entry.upgradeButton->SetActive(true);
    entry.isToolActive = true;
    data.isToolActive.at(static_cast<size_t>(index)) = true;
    Save();
}

bool UpgradeManager::isBuying(int index) const {
    return index >= 0 && static_cast<size_t>(index) < buying_.size() && buying_[static_cast<size_t>(index)];
}

void UpgradeManager::Buy(int index) {
    UpgradeButtons& entry = UpgradeButtonsList.at(static_cast<size_t>(index));
    // A tap while the button still plays its purchase, or on a bought one, must not charge again.
    if (entry.isBought || isBuying(index)) return;
    if (!UIManager::Instance()->ReduceCoin(kPrice)) {
        Haptics::Warning();
        return;
    }
    buying_.at(static_cast<size_t>(index)) = true;
    UISounds::Play(Sounds::UpgradeBuy);
    Tweens::DelayedCall(particleDelay, [this, life = life(), index] {
        if (life->alive) SpawnParticle(index);
    });
    Haptics::LightImpact();
    Transform& button = entry.upgradeButton->transform();
    Tweens::Scale(button, glm::vec3(1.2f), 0.3f).OnComplete([this, life = life(), &button, index] {
        Tweens::Scale(button, glm::vec3(1.0f), 0.3f).OnComplete([this, life, index] {
            if (!life->alive) return;
            UpgradeButtons& bought = UpgradeButtonsList.at(static_cast<size_t>(index));
            bought.upgradeButton->SetActive(false);
            if (bought.boughtMark) bought.boughtMark->SetActive(true);
            bought.isBought = true;
            data.isBought.at(static_cast<size_t>(index)) = true;
            buying_.at(static_cast<size_t>(index)) = false;
            dressAgain_ = true;
            Save();
            CountPurchase();
        });
    });
}

void UpgradeManager::CountPurchase() {
    ++buttonsBought;
    if (buttonsBought > kMostUpgradesWithMenuOpen) HideToolMenu();
}

void UpgradeManager::SpawnParticle(int index) {
    UpgradeButtons& entry = UpgradeButtonsList.at(static_cast<size_t>(index));
    if (!particle) return;
    Transform& button = entry.upgradeButton->transform();
    // A UI burst is only drawn inside the canvas: it goes beside the button, at the button.
    GameObject* burst = Instantiate(particle, button.position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                    button.parent() ? button.parent()->gameObject() : nullptr);
    Tweens::DelayedCall(particleLifetime, [handle = Ref<GameObject>(burst)] { Destroy(handle); });
}

void UpgradeManager::Update() {
    Ref<PlayerBehaviour> player = PlayerBehaviour::Instance();
    if (!player || (player == dressedPlayer_ && !dressAgain_)) return;
    dressedPlayer_ = player;
    dressAgain_ = false;
    DressPlayerTools();
}

void UpgradeManager::DressPlayerTools() {
    if (!upgradedToolMaterial) return;
    ToolSwitch* tools = dressedPlayer_->GetComponent<ToolSwitch>();
    if (!tools) return;
    for (size_t i = 0; i < UpgradeButtonsList.size() && i < tools->tools.size(); ++i) {
        if (!UpgradeButtonsList[i].isBought) continue;
        for (const Ref<MeshRenderer>& renderer : tools->tools[i].renders)
            if (renderer) renderer->SetSharedMaterial(upgradedToolMaterial);
    }
}
