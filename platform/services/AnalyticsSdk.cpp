/*
 * Routes analytics calls to whichever AnalyticsSdk is installed, either one that ignores them or a
 * recorder that turns each call into a JSON object and appends it through JsonLinesFile.
 */
#include "platform/services/AnalyticsSdk.h"

#include "platform/core/InstalledService.h"
#include "platform/services/JsonLinesFile.h"

namespace {
class NullAnalyticsSdk : public AnalyticsSdk {
public:
    void Initialize() override {}
    void ProgressionEvent(ProgressionStatus, const std::string&, const std::string&) override {}
};

class RecordingAnalyticsSdk : public AnalyticsSdk {
public:
    explicit RecordingAnalyticsSdk(const std::filesystem::path& file) : lines_(file) {}
    void Initialize() override { lines_.Append({{"call", "initialize"}}); }
    void ProgressionEvent(ProgressionStatus status, const std::string& progression01,
                          const std::string& progression02) override {
        // The nested pairs make one JSON object, so a Complete status is written with "status" set
        // to "complete".
        lines_.Append({{"call", "progressionEvent"},
                       {"status", StatusName(status)},
                       {"progression01", progression01},
                       {"progression02", progression02}});
    }

private:
    JsonLinesFile lines_;
};

}  // namespace

AnalyticsSdk& AnalyticsSdk::Current() {
    return InstalledOr<AnalyticsSdk, NullAnalyticsSdk>();
}

// Takes ownership of the SDK; a recorder from CreateRecorder receives calls made through Current
// only once it is passed here.
void AnalyticsSdk::SetCurrent(std::unique_ptr<AnalyticsSdk> sdk) {
    InstalledService<AnalyticsSdk>() = std::move(sdk);
}

std::unique_ptr<AnalyticsSdk> AnalyticsSdk::CreateRecorder(const std::filesystem::path& file) {
    return std::make_unique<RecordingAnalyticsSdk>(file);
}

const char* AnalyticsSdk::StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    // Reached only by a value outside the three enumerators, which is then named "start".
    return "start";
}
