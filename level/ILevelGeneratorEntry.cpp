/*
 * Supplies the defaults for matrix entries: no section for any index, and a display name cut after
 * the last slash, so "Matrix/Units/Logs" shows as "Logs".
 */
#include "level/ILevelGeneratorEntry.h"

std::optional<LevelPrefabContainer> ILevelGeneratorEntry::GetPrefab(int) {
    return std::nullopt;
}

std::string ILevelGeneratorEntry::DisplayName() const {
    if (assetPath.empty()) return kindName();
    size_t slash = assetPath.rfind('/');
    return slash == std::string::npos ? assetPath : assetPath.substr(slash + 1);
}
