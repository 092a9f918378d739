#pragma once

#include <map>
#include <vector>

#include "core/GroupType.h"
#include "core/Singleton.h"
#include "themes/ColorGroupContainer.h"

class ThemeList;

// Applies a theme once a level is built: its sky, its environment decoration under
// themeObjectsParentT and one of its palettes, written into the shared materials of each role.
class ThemeChanger : public Singleton<ThemeChanger> {
public:
    Ref<GameObject> themeObjectsParentT;
    std::vector<ColorGroupContainer> groupContainers;
    // groupContainers by role, built once when the component wakes.
    std::map<GroupType, std::vector<ColorGroupContainer>> typesToGroupContainers;

    void Awake() override;
    void ChangeTheme(ThemeList* newTheme);

    void Fields(FieldVisitor& visit) override {
        visit("themeObjectsParentT", themeObjectsParentT);
        visit("groupContainers", groupContainers);
    }

private:
    void PlaceEnvironment(const ThemeList& theme);
};
