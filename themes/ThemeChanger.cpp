/*
 * Dresses a level in a ThemeList. Awake groups the colour containers by role and has to run before
 * ChangeTheme, which looks up each palette colour in that map. ChangeTheme replaces the sky and
 * the environment first and the colours last, so a theme without a palette still changes the first
 * two.
 */
#include "themes/ThemeChanger.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Log.h"
#include "platform/render/RenderSettings.h"
#include "platform/resources/Resources.h"
#include "themes/ThemeList.h"

namespace {
const std::string& RoleName(GroupType role) {
    static const std::vector<std::string> names = EnumNames<GroupType>::Get();
    // Relies on EnumNames listing the names in the order of the enum values; a value past the list
    // makes at() throw.
    return names.at(static_cast<size_t>(role));
}

void DestroyActiveChildren(GameObject& parent) {
    // Destroying an object takes its children with it; inactive ones stay, as authored.
    for (int i = 0; i < parent.transform().childCount(); ++i) {
        GameObject* child = parent.transform().GetChild(i)->gameObject();
        if (child->activeInHierarchy()) Destroy(child);
    }
}
}  // namespace

void ThemeChanger::Awake() {
    for (size_t i = 0; i < groupContainers.size(); ++i) {
        const ColorGroupContainer& container = groupContainers[i];
        for (size_t m = 0; m < container.memberInfos.size(); ++m) {
            const MaterialAndColorName& member = container.memberInfos[m];
            std::string where = "ThemeChanger.groupContainers[" + std::to_string(i) + "].memberInfos[" +
                                std::to_string(m) + "]";
            // These checks only report; the container is registered below in either case. The null
            // test comes first because the next one calls into the material.
            if (!member.currentMat)
                Log::Error(where + ".currentMat: names no material, so " +
                           RoleName(container.colorGroupType) + " colours do not reach it");
            else if (!member.currentMat->HasColor(member.colorPropertyString))
                Log::Warning(where + ".colorPropertyString: material \"" + member.currentMat->path() +
                             "\" has no colour \"" + member.colorPropertyString + "\"");
        }
        // Stores a copy, so later edits to groupContainers do not reach ChangeTheme. Several
        // containers may share one role, and each gets its colour.
        typesToGroupContainers[container.colorGroupType].push_back(container);
    }
}

void ThemeChanger::ChangeTheme(ThemeList* newTheme) {
    if (!newTheme) {
        Log::Error("ThemeChanger.ChangeTheme: no theme to apply; the scene keeps its look");
        return;
    }
    ThemeScriptable* palette = newTheme->GetRandomTheme();
    // Has to come before PlaceEnvironment, which puts the new environment under the same parent:
    // in the other order the new one would be destroyed with the old.
    if (themeObjectsParentT) DestroyActiveChildren(*themeObjectsParentT);
    if (RenderSettings* settings = RenderSettings::Active())
        settings->SetSkyMaterial(newTheme->skyMat);
    else
        Log::Warning("theme \"" + newTheme->DisplayName() +
                     "\": the scene has no RenderSettings for its sky");
    PlaceEnvironment(*newTheme);

    if (!palette) {
        Log::Error("theme \"" + newTheme->DisplayName() +
                   "\" has no palette in themeList: the level keeps the previous colours");
        return;
    }
    for (const auto& [role, colour] : palette->newGroupColors) {
        auto containers = typesToGroupContainers.find(role);
        // A palette may hold roles that this scene has no container for. In turn, a role missing
        // from the palette is not touched here and keeps its present colours.
        if (containers == typesToGroupContainers.end()) continue;
        for (ColorGroupContainer& container : containers->second) container.SetMaterialsColors(colour);
    }
}

void ThemeChanger::PlaceEnvironment(const ThemeList& theme) {
    if (!themeObjectsParentT) {
        Log::Error("ThemeChanger.themeObjectsParentT: names no object, so the environment of theme \"" +
                   theme.DisplayName() + "\" is not placed");
        return;
    }
    const std::string path = "ThemeObjects/" + std::to_string(theme.themeEnvironmentIndexAtResources);
    // The old environment is already cleared at this point, so a template that fails to load
    // leaves the theme without one, and ChangeTheme still goes on to the colours.
    try {
        GameObject* environment =
            Instantiate(Resources::LoadTemplate(path), std::nullopt, std::nullopt, themeObjectsParentT.get());
        // glm::quat takes w first, so this is the identity rotation.
        environment->transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        environment->transform().SetLocalPosition(glm::vec3(0.0f));
    } catch (const LoadError& e) {
        Log::Error("theme \"" + theme.DisplayName() + "\": " + e.what() + "; no environment is placed");
    }
}
