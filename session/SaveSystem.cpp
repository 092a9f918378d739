#include "session/SaveSystem.h"

#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/core/Log.h"
#include "platform/io/DataFolder.h"
#include "platform/io/Files.h"

namespace {
std::filesystem::path SavePath() {
    const std::optional<std::filesystem::path>& folder = DataFolder::Current();
    if (!folder) throw std::runtime_error("Dataa.vesk: no data folder is set");
    return *folder / "Dataa.vesk";
}

std::string Flags(const std::vector<bool>& flags) {
    std::string text;
    for (size_t i = 0; i < flags.size(); ++i) text += (i ? "," : "") + std::string(flags[i] ? "1" : "0");
    return text;
}

std::optional<std::vector<bool>> ParseFlags(const std::string& line, const std::string& key) {
    if (line.rfind(key + "=", 0) != 0) return std::nullopt;
    std::vector<bool> flags;
    std::string rest = line.substr(key.size() + 1);
    if (rest.empty()) return flags;
    std::stringstream items(rest);
    std::string item;
    while (std::getline(items, item, ',')) {
        if (item != "0" && item != "1") return std::nullopt;
        flags.push_back(item == "1");
    }
    return flags;
}
}  // namespace

void SaveSystem::SavePlayer(const SaveData& saveData) {
    Files::WriteAtomically(SavePath(), "isBought=" + Flags(saveData.isBought) +
                                           "\nisToolActive=" + Flags(saveData.isToolActive) + "\n");
}

std::optional<SaveData> SaveSystem::LoadSaveData() {
    std::filesystem::path path = SavePath();
    std::optional<std::string> text = Files::ReadAll(path);
    if (!text) return std::nullopt;
    std::stringstream lines(*text);
    std::string bought, active;
    std::getline(lines, bought);
    std::getline(lines, active);
    std::optional<std::vector<bool>> isBought = ParseFlags(bought, "isBought");
    std::optional<std::vector<bool>> isToolActive = ParseFlags(active, "isToolActive");
    if (!isBought || !isToolActive) {
        Log::Warning(path.string() + ": not a save record");
        return std::nullopt;
    }
    SaveData data;
    data.isBought = std::move(*isBought);
    data.isToolActive = std::move(*isToolActive);
    return data;
}
