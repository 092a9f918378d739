/*
 * Supplies two forms of the social SDK and a shared slot for the one in use. The null form drops
 * events; the recording form appends a line for Init, ActivateApp and LogAppEvent. Both run the
 * Init callback before Init returns, so a caller must be ready for it by then.
 */
#include "platform/services/SocialSdk.h"

#include "platform/core/InstalledService.h"
#include "platform/services/JsonLinesFile.h"

namespace {
class NullSocialSdk : public SocialSdk {
public:
    bool IsInitialized() const override { return false; }
    void Init(std::function<void()> onInitialized) override {
        if (onInitialized) onInitialized();
    }
    void ActivateApp() override {}
    void LogAppEvent(const std::string&, std::optional<float>,
                     const std::map<std::string, std::string>&) override {}
};

class RecordingSocialSdk : public SocialSdk {
public:
    explicit RecordingSocialSdk(const std::filesystem::path& file) : lines_(file) {}
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitialized) override {
        // The line goes out and the flag is set before the callback runs, so the callback sees
        // IsInitialized as true and events it logs follow the init line.
        lines_.Append({{"call", "init"}});
        initialized_ = true;
        if (onInitialized) onInitialized();
    }
    void ActivateApp() override { lines_.Append({{"call", "activateApp"}}); }
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                     const std::map<std::string, std::string>& parameters) override {
        nlohmann::json line = {{"call", "logAppEvent"}, {"name", name}, {"parameters", parameters}};
        // An absent sum is written as null, which keeps it apart from a sum of 0.
        line["valueToSum"] = valueToSum ? nlohmann::json(*valueToSum) : nlohmann::json();
        lines_.Append(line);
    }

private:
    JsonLinesFile lines_;
    bool initialized_ = false;
};

}  // namespace

SocialSdk& SocialSdk::Current() {
    return InstalledOr<SocialSdk, NullSocialSdk>();
}

void SocialSdk::SetCurrent(std::unique_ptr<SocialSdk> sdk) {
    InstalledService<SocialSdk>() = std::move(sdk);
}

std::unique_ptr<SocialSdk> SocialSdk::CreateRecorder(const std::filesystem::path& file) {
    return std::make_unique<RecordingSocialSdk>(file);
}
