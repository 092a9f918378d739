/*
 * Runs the commands that fill, copy or check the level name lists stored in a scene's
 * LevelManager. The lists are read from the JSON entry into a live LevelManager, one of its
 * methods does the work, and the changed list goes back into the same JSON tree, which is then
 * written out whole. The get and set actions end there. The check actions write no file: they
 * count the errors the manager logged, then build the templates the list names, and both counts
 * decide the exit code.
 */
#include <set>

#include "app/common/AuthorCommand.h"
#include "level/LevelScript.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/Files.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "session/LevelManager.h"

namespace author {
namespace {

// Builds each named template that the folder has under a dormant parent, as the game builds a
// level but without running it: every object and component is created and every field read, so
// a broken template shows here and not when a player reaches it. Names without a template are
// the name check's to report. Each failure goes to err naming the file and the field; returns
// how many failed.
int CountBrokenTemplates(const std::vector<std::string>& names, const std::string& folder, Scene& scene,
                         std::ostream& err) {
    Resources::ClearCache();
    GameObject* parent = scene.CreateObject("Templates");
    parent->SetDormant(true);
    std::set<std::string> checked;
    int broken = 0;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        // The name is recorded before the file is looked for, so a name listed twice is built, and
        // its failure counted, only once.
        if (!checked.insert(name).second || !Resources::Exists(path)) continue;
        try {
            // The catch sits inside the loop, so one bad template is reported and the next name is
            // still tried.
            TemplateRef level = Resources::LoadTemplate(path);
            GameObject* instance = Resources::Instantiate(*level, std::nullopt, std::nullopt, parent);
            if (!instance->GetComponent<LevelScript>())
                throw LoadError(level->file.string() + ": the root object has no LevelScript");
        } catch (const std::exception& e) {
            err << "sidelane-author: " << e.what() << "\n";
            ++broken;
        }
    }
    return broken;
}

}  // namespace

int Levels(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const auto& w = line.words;
    // The caller must pass at least one word, since it is read before the count is checked.
    bool bonus = w[0] == "bonus";
    if (w.size() != 2 || !(w[1] == "get" || w[1] == "check" || (!bonus && w[1] == "set"))) {
        err << kUsage;
        return 2;
    }
    UseResourcesOption(line);
    ManagerFile holder;
    if (!LocateManager(line.scene, holder)) {
        err << "sidelane-author: " << Resources::FilePath(line.scene).string()
            << ": no object has a LevelManager, nor does any template it nests\n";
        return 1;
    }
    std::filesystem::path file = Resources::FilePath(holder.path);
    nlohmann::json& scene = holder.data;
    nlohmann::json* entry = holder.entry;
    // The reference below needs an object to point to. For a check this addition stays in memory.
    if (!entry->contains("fields")) (*entry)["fields"] = nlohmann::json::object();
    nlohmann::json& fields = (*entry)["fields"];

    CommandEngine engine("LevelManager");  // the lists only: no level is built
    auto* manager = engine.object().AddComponent<LevelManager>();
    // A list absent from the file leaves the component's own default in place. A malformed one
    // ends the command with the file and field named.
    auto readList = [&](const char* name, std::vector<std::string>& list) {
        if (!fields.contains(name)) return;
        NullReadContext context;
        try {
            Codec<std::vector<std::string>>::Read(fields[name], list, context);
        } catch (const FieldError& e) {
            throw LoadError(file.string() + ": LevelManager." + name + ": " + e.what());
        }
    };
    readList("_levelNames", manager->_levelNames);
    readList("_tempLevelNames", manager->_tempLevelNames);
    readList("_bonusLevelNames", manager->_bonusLevelNames);

    // Must exist before the manager runs, because the check's only result used here is what it
    // logs.
    LogCapture capture;
    bool write = false;
    if (!bonus && w[1] == "get") {
        manager->GetLevelNames();
        fields["_tempLevelNames"] = manager->_tempLevelNames;
        write = true;
    } else if (!bonus && w[1] == "set") {
        manager->SetLevelNames();
        fields["_levelNames"] = manager->_levelNames;
        write = true;
    } else if (bonus && w[1] == "get") {
        manager->GetBonuseNames();
        fields["_bonusLevelNames"] = manager->_bonusLevelNames;
        write = true;
    } else if (!bonus) {
        manager->CheckLevelNames();
    } else {
        manager->CheckBonusNames();
    }
    if (write) {
        // The whole file is dumped again with two-space indentation, but only the one list
        // assigned above has new content.
        Files::WriteAtomically(file, scene.dump(2) + "\n");
        out << "wrote " << file.string() << "\n";
        return 0;
    }
    // Counted before any template is built, so errors logged while building are not taken for
    // missing names.
    int missing = capture.Count("error: ");
    int broken = bonus ? CountBrokenTemplates(manager->_bonusLevelNames, "Bonus", engine.scene(), err)
                       : CountBrokenTemplates(manager->_levelNames, "Levels", engine.scene(), err);
    if (missing == 0 && broken == 0) out << "every name has its template, and every template loads\n";
    if (missing > 0) out << missing << " name(s) have no template\n";
    if (broken > 0) out << broken << " template(s) do not load\n";
    return missing == 0 && broken == 0 ? 0 : 1;
}

}  // namespace author
