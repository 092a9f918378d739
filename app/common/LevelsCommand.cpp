#include "app/common/AuthorCommand.h"
#include "app/common/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/Files.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "session/LevelManager.h"

namespace author {

int Levels(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const auto& w = line.words;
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
    if (!entry->contains("fields")) (*entry)["fields"] = nlohmann::json::object();
    nlohmann::json& fields = (*entry)["fields"];

    RegisterGameTypes();
    std::unique_ptr<Settings> memory = Settings::OpenInMemory();
    Settings::SetActive(memory.get());
    Engine engine;
    GameObject* object = engine.scene().CreateObject("LevelManager");
    object->SetDormant(true);  // the lists only: no scene start, no level is built
    auto* manager = object->AddComponent<LevelManager>();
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
    Settings::SetActive(nullptr);
    if (write) {
        Files::WriteAtomically(file, scene.dump(2) + "\n");
        out << "wrote " << file.string() << "\n";
    }
    if (w[1] == "check") {
        int errors = capture.Count("error: ");
        out << (errors == 0 ? "every name has its template\n"
                            : std::to_string(errors) + " name(s) have no template\n");
        return errors == 0 ? 0 : 1;
    }
    return 0;
}

}  // namespace author
