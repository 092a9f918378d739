/*
 * Hands out section templates from unitPrefabs, in list order while index is inside the list and
 * then by a random draw among the randomizable entries. The members index and beforeGameObject
 * carry the position from call to call, so a result depends on the calls before it.
 */
#include "level/LevelUnit.h"

#include "level/LevelAssets.h"
#include "level/LevelModule.h"
#include "platform/core/Random.h"

std::optional<LevelPrefabContainer> LevelUnit::GetPrefab(int) {
    std::shared_ptr<LevelModule> module = levelModule.lock();
    if (!module) throw MissingReference("LevelUnit \"" + DisplayName() + "\": levelModule is not set");
    LevelPrefabContainer container;
    container.moduleColor = module->moduleColorOnMatrix;

    if (index < static_cast<int>(unitPrefabs.size())) {
        container.prefabObj = unitPrefabs[static_cast<size_t>(index)].prefab;
        index += 1;
        return container;
    }

    std::vector<TemplateRef> candidates;
    // The last random pick is left out unless the unit has a single entry: with randomizable A and
    // B and A drawn last, only B is a candidate.
    for (const PrefabsAndRandomizable& entry : unitPrefabs)
        if (entry.isRandomizable && (unitPrefabs.size() < 2 || entry.prefab != beforeGameObject))
            candidates.push_back(entry.prefab);
    // Reached when no entry is randomizable, or when the only randomizable one of several was just
    // drawn.
    if (candidates.empty()) return std::nullopt;

    TemplateRef picked =
        candidates[static_cast<size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
    container.prefabObj = picked;
    beforeGameObject = picked;
    return container;
}

void LevelUnit::Fields(FieldVisitor& visit) {
    visit("unitPrefabs", unitPrefabs);
    visit("levelModule", levelModule);
    visit("index", index);
    visit("beforeGameObject", beforeGameObject);
}

nlohmann::json LevelUnit::DrawState() const {
    return {
        {"index", index},
        {"beforeGameObject", beforeGameObject ? nlohmann::json(beforeGameObject->path) : nlohmann::json()}};
}
