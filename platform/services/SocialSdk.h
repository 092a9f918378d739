#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

// The social SDK as the game calls it. The desktop form records every call as one JSON line in
// a file and reports itself initialised once Init has run; the null form never initialises.
class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    // Calls `onInitialized` once the SDK has tried, whatever the outcome.
    virtual void Init(std::function<void()> onInitialized) = 0;
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                             const std::map<std::string, std::string>& parameters) = 0;

    static SocialSdk& Current();
    static void SetCurrent(std::unique_ptr<SocialSdk> sdk);
    // Appends to `file` ("social-sdk.jsonl" in the data folder for the game).
    static std::unique_ptr<SocialSdk> CreateRecorder(const std::filesystem::path& file);
};
