#include "platform/resources/SceneLoad.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "platform/resources/Resources.h"

void SceneLoad::SetReadFraction(float fraction) {
    progress_ = std::max(progress_, kReady * std::clamp(fraction, 0.0f, 1.0f));
}

namespace {

// Every string in the data that names a resource file: template paths of nested objects and of
// template fields (and other assets kept as JSON, which are harmless to read early).
void CollectPaths(const nlohmann::json& json, std::vector<std::string>& out) {
    if (json.is_string()) {
        const std::string& text = json.get_ref<const std::string&>();
        if (text.find('/') != std::string::npos && Resources::IsSafePath(text)) out.push_back(text);
    } else if (json.is_structured()) {
        for (const auto& item : json) CollectPaths(item, out);
    }
}

// Reads a few files each frame on the main thread, so that the frames (and the logo) go on. The
// slice is a number of bytes, not of milliseconds: a run on the simulated clock then reads the
// same files in the same frames on every machine.
class SlicedSceneLoader : public SceneLoader {
public:
    static constexpr size_t kBytesPerFrame = 256 * 1024;

    void Begin(const std::shared_ptr<SceneLoad>& load) override {
        Job job;
        job.load = load;
        job.queue.push_back(load->path());
        job.seen.insert(load->path());
        jobs_.push_back(std::move(job));
    }

    void Poll() override {
        size_t budget = kBytesPerFrame;
        for (Job& job : jobs_) {
            auto load = job.load.lock();
            if (!load) continue;
            while (!job.queue.empty() && budget > 0) budget -= std::min(budget, ReadNext(job));
            if (job.queue.empty())
                load->SetReadFraction(1.0f);
            else
                load->SetReadFraction(static_cast<float>(job.read) /
                                      static_cast<float>(job.read + job.queue.size()));
        }
        std::erase_if(jobs_, [](const Job& job) { return job.queue.empty() || job.load.expired(); });
    }

private:
    struct Job {
        std::weak_ptr<SceneLoad> load;
        std::deque<std::string> queue;
        std::set<std::string> seen;
        size_t read = 0;
    };

    // Reads and parses the next file of the job into the resource cache; returns its size. A
    // file that is missing or broken is left to the build at activation, which names it.
    static size_t ReadNext(Job& job) {
        std::string path = job.queue.front();
        job.queue.pop_front();
        ++job.read;
        std::ifstream in(Resources::FilePath(path));
        if (!in) return 1;
        std::stringstream text;
        text << in.rdbuf();
        std::string bytes = text.str();
        nlohmann::json json = nlohmann::json::parse(bytes, nullptr, false);
        if (json.is_discarded() || !json.is_object()) return bytes.size() + 1;
        std::vector<std::string> named;
        CollectPaths(json, named);
        for (const std::string& next : named)
            if (!job.seen.count(next) && std::filesystem::is_regular_file(Resources::FilePath(next))) {
                job.seen.insert(next);
                job.queue.push_back(next);
            }
        Resources::AdoptTemplate(path, std::move(json));
        return bytes.size() + 1;
    }

    std::vector<Job> jobs_;
};

}  // namespace

std::unique_ptr<SceneLoader> SceneLoader::CreateBackground() {
    return std::make_unique<SlicedSceneLoader>();
}
