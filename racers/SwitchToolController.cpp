/*
 * Fills the row of tool buttons, turns a press into a tool change on the player's racer and keeps
 * the highlight on the held tool. SwitchTools lays out the buttons and learns the starting tool
 * from the player template's JSON, without creating a racer. A click repaints the sprites and goes
 * on to SwitchPlayerTool, which reaches the racer through the current level. LateUpdate reads the
 * held tool back from that racer, so the selected look follows the tool and not the press.
 */
#include "racers/SwitchToolController.h"

#include <glm/glm.hpp>

#include "core/ToolIndex.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/device/Haptics.h"
#include "platform/resources/Resources.h"
#include "racers/RaceTrace.h"
#include "racers/ToolSwitch.h"
#include "session/LevelManager.h"
#include "session/TutorialManager.h"
#include "session/UpgradeManager.h"

namespace {

// Gives null for a missing key and also for a value that is not an object, so lookups can be
// chained through data of any shape.
const nlohmann::json* Member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The authored toolType of a ToolSwitch's fields, if it is written there.
std::optional<ToolType> AuthoredToolType(const nlohmann::json* fields, const std::string& file) {
    const nlohmann::json* currentTool = fields ? Member(*fields, "currentTool") : nullptr;
    const nlohmann::json* toolType = currentTool ? Member(*currentTool, "toolType") : nullptr;
    if (!toolType) return std::nullopt;
    ToolType type = ToolType::Shoes;
    NullReadContext context;
    try {
        Codec<ToolType>::Read(*toolType, type, context);
    } catch (const FieldError& e) {
        // Puts the file and the field path in front of the reader's message, so the bad value can
        // be found in the data.
        throw LoadError(file + ": ToolSwitch.currentTool.toolType: " + e.what());
    }
    return type;
}

// Finds the tool type on the root of a template. An object that names another template takes its
// answer from there, and overrides are applied on the way back out, so the outermost one wins. The
// depth limit turns a template that nests itself into a LoadError instead of endless recursion.
std::optional<ToolType> HeldToolOfObject(const nlohmann::json& object, const std::string& file, int depth) {
    if (depth > 16) throw LoadError(file + ": templates nest too deep");
    if (const nlohmann::json* path = Member(object, "template"); path && path->is_string()) {
        TemplateRef nested = Resources::LoadTemplate(path->get<std::string>());
        std::optional<ToolType> held = HeldToolOfObject(nested->data, nested->file.string(), depth + 1);
        // An override of the nested root's ToolSwitch wins over the nested template's own value.
        const nlohmann::json* rootId = Member(nested->data, "id");
        const nlohmann::json* overrides = Member(object, "overrides");
        if (rootId && overrides && overrides->is_array())
            for (const nlohmann::json& o : *overrides) {
                const nlohmann::json* target = Member(o, "object");
                const nlohmann::json* component = Member(o, "component");
                // An override that leaves the tool type unwritten changes nothing, and the last of
                // several matching ones wins.
                if (target && *target == *rootId && component && *component == "ToolSwitch")
                    if (std::optional<ToolType> type = AuthoredToolType(Member(o, "fields"), file))
                        held = type;
            }
        return held;
    }
    const nlohmann::json* components = Member(object, "components");
    if (!components || !components->is_array()) return std::nullopt;
    for (const nlohmann::json& c : *components) {
        const nlohmann::json* type = Member(c, "type");
        if (!type || *type != "ToolSwitch") continue;
        // An unwritten current tool is a default record: the shoes.
        return AuthoredToolType(Member(c, "fields"), file).value_or(ToolType::Shoes);
    }
    return std::nullopt;
}

}  // namespace

std::optional<ToolType> SwitchToolController::HeldToolOf(const ObjectTemplate& racer) {
    return HeldToolOfObject(racer.data, racer.file.string(), 0);
}

// Hides the whole row, then fills it from the left: for the list {0, 3} the first two holders show
// tools 0 and 3 and the rest stay hidden. The list must not be longer than ButtonHolders, and its
// entries must be valid sprite indices, or at() throws with the row partly filled.
void SwitchToolController::SwitchTools(const std::vector<int>& indexlist, bool shouldBump) {
    for (ButtonHolder& holder : ButtonHolders) holder.setActive(false, shouldBump);
    for (size_t i = 0; i < indexlist.size(); ++i) {
        int t = indexlist[i];
        ButtonHolder& holder = ButtonHolders.at(i);
        holder.ChangeTool(buttonSprites.at(static_cast<size_t>(t)), t);
        holder.setActive(true, shouldBump);
        // The tool's upgrade is offered; a fault there must not leave the row of buttons half made.
        if (Ref<UpgradeManager> upgrades = UpgradeManager::I())
            Scene::Guarded("UpgradeManager.ActivateUpgradeButton",
                           [&] { upgrades->ActivateUpgradeButton(t); });
    }

    // The highlighted button is the one of the tool the player template starts with.
    int k = -1;
    Ref<LevelManager> levels = LevelManager::Instance();
    if (levels && levels->playerPrefab) {
        if (std::optional<ToolType> held = HeldToolOf(*levels->playerPrefab))
            k = ToolIndex::Of(*held);
        else
            Log::Warning("SwitchToolController: the player template \"" + levels->playerPrefab->path +
                         "\" has no ToolSwitch on its root, so no tool button is highlighted");
    }
    // k is still -1 without a level manager, a player template or a ToolSwitch on its root, and
    // then no button gets the pressed sprite.
    if (k >= 0)
        for (ButtonHolder& holder : ButtonHolders)
            if (holder.toolindex == k) holder.ChangeImage(buttonPressedSprites.at(static_cast<size_t>(k)));

    if (ButtonHolders.empty()) return;
    glm::vec2 size;
    // The second size value falls as buttons are added, from 70 for three to 38 for five. Other
    // counts return here and leave the row at its present size.
    switch (indexlist.size()) {
        case 3:
            size = {250.0f, 70.0f};
            break;
        case 4:
            size = {250.0f, 50.0f};
            break;
        case 5:
            size = {250.0f, 38.0f};
            break;
        default:
            return;
    }
    Transform* parent = ButtonHolders[0].buttonTransform->transform().parent();
    RectElement* row = parent ? parent->gameObject()->GetComponent<RectElement>() : nullptr;
    Require(row, "UI element on the parent of the first tool button").sizeDelta = size;
}

void SwitchToolController::SwitchButtonClicked(const RectElement* tr) {
    Haptics::LightImpact();
    // Every button goes back to its normal sprite and scale first, so the previous press does not
    // stay lit. If tr matches no holder, the row ends with none pressed and the tool is unchanged.
    for (ButtonHolder& holder : ButtonHolders) {
        holder.ChangeImage(buttonSprites.at(static_cast<size_t>(holder.toolindex)));
        holder.buttonTransform->transform().SetLocalScale(glm::vec3(1.0f));
    }
    for (ButtonHolder& holder : ButtonHolders) {
        if (holder.buttonTransform != tr) continue;
        holder.ChangeImage(buttonPressedSprites.at(static_cast<size_t>(holder.toolindex)));
        SwitchPlayerTool(holder.toolindex);
        return;
    }
}

// An index outside ButtonHolders, negative ones included, throws from at().
void SwitchToolController::SwitchButtonClickedAt(int buttonIndex) {
    SwitchButtonClicked(ButtonHolders.at(static_cast<size_t>(buttonIndex)).buttonTransform.get());
}

// Ends a running tutorial before the tool changes. Call it only when there is a current level with
// a player racer whose currentToolSwitch is set.
void SwitchToolController::SwitchPlayerTool(int toolIndex) {
    if (Ref<TutorialManager> tutorial = TutorialManager::Instance(); tutorial && tutorial->isTutorial)
        tutorial->FinishTutorial();
    LevelManager::_currentLevel->playerChar->currentToolSwitch->Toolswitch(toolIndex);
}

void SwitchToolController::LateUpdate() {
    ShowHeldTool();
}

// held stays empty until the level, its player and the player's tools all exist, and an empty
// value equals no toolindex, so no button is selected then. Hidden buttons may keep an old
// toolindex and are therefore ruled out by shown.
void SwitchToolController::ShowHeldTool() {
    std::optional<int> held;
    LevelScript* level = LevelManager::_currentLevel.get();
    if (level && level->playerChar && level->playerChar->currentToolSwitch)
        held = RaceTrace::HeldToolIndex(*level->playerChar->currentToolSwitch);
    for (ButtonHolder& holder : ButtonHolders) {
        bool shown = holder.buttonTransform && holder.buttonTransform->gameObject()->activeSelf();
        holder.SetSelected(shown && held == holder.toolindex, shown);
    }
}
