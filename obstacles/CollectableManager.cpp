/*
 * Adds collectableValue to the UIManager's coins, then starts its SetInLevelCoin routine with the
 * same amount.
 */
#include "obstacles/CollectableManager.h"

#include "session/UIManager.h"

void CollectableManager::Collect() {
    Ref<UIManager> ui = UIManager::Instance();
    ui->AddCoin(collectableValue);
    StartRoutine(ui->SetInLevelCoin(collectableValue));
}
