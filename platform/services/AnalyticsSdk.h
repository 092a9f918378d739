#pragma once

#include <filesystem>
#include <memory>
#include <string>

// The analytics SDK as the game calls it. The desktop form records every call as one JSON line
// in a file (what the phone SDK would have received); until one is installed, a null form
// ignores them.
class AnalyticsSdk {
public:
    enum class ProgressionStatus { Start, Complete, Fail };

    virtual ~AnalyticsSdk() = default;
    virtual void Initialize() = 0;
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                  const std::string& progression02) = 0;

    static AnalyticsSdk& Current();
    static void SetCurrent(std::unique_ptr<AnalyticsSdk> sdk);
    // Appends to `file` ("analytics-sdk.jsonl" in the data folder for the game).
    static std::unique_ptr<AnalyticsSdk> CreateRecorder(const std::filesystem::path& file);

    static const char* StatusName(ProgressionStatus status);  // "start", "complete", "fail"
};
