#pragma once

#include <vector>

#include "core/Singleton.h"
#include "platform/render/Material.h"
#include "platform/resources/ObjectTemplate.h"
#include "racers/PlayerBehaviour.h"
#include "session/SaveData.h"
#include "session/UpgradeButtons.h"

// The tool upgrades: which tools a level has made available and which upgrades are bought,
// kept in the save file, and the purchase with its feedback. Every upgrade costs the same.
class UpgradeManager : public Singleton<UpgradeManager> {
public:
    static constexpr int kPrice = 1000;

    float particleDelay = 0.0f;  // real seconds between a purchase and its particle
    TemplateRef particle;        // made at the bought button
    float particleLifetime = 1.0f;
    std::vector<UpgradeButtons> UpgradeButtonsList;  // by tool index
    // The look of a bought tool on the player's racer: its renderers are drawn with it.
    MaterialRef upgradedToolMaterial;
    SaveData data;
    int buttonsBought = 0;
    bool reset = false;  // start from a blank save record

    void Awake() override;
    void Start() override;
    void Update() override;

    void Buy(int index);
    void ActivateUpgradeButton(int index);
    void SpawnParticle(int index);

    // Whether the purchase of entry `index` is between its charge and its stored flag.
    bool isBuying(int index) const;

    void Fields(FieldVisitor& visit) override;

private:
    void Save();
    void SaveBlankRecord();
    void CountPurchase();
    void DressPlayerTools();

    std::vector<bool> buying_;
    Ref<PlayerBehaviour> dressedPlayer_;
    bool dressAgain_ = false;
    bool saving_ = true;
};
