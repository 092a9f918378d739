#include "racers/PlayerBehaviour.h"

#include "session/GameManager.h"
#include "session/UIManager.h"

void PlayerBehaviour::FinishRace(int finPlace) {
    CharacterBehaviour::FinishRace(finPlace);
    int bonus = 0;
    switch (currentPlace) {
        case 1:
            bonus = 200;
            break;
        case 2:
            bonus = 100;
            break;
        case 3:
            bonus = 50;
            break;
        default:
            // Fourth or worse: no reward and no win. The race is over all the same, so it ends as
            // a lost level; without that nothing would ever show a panel.
            GameManager::I()->Fail();
            return;
    }
    CoinsGained = UIManager::Instance()->coinsGainedThisLevel + bonus;
    GameManager::I()->WinGame();
}
