/*
 * Gives a test its own engine, settings and folders and takes them away afterwards. TestEngine
 * activates an in-memory store and makes a temporary data folder if none is set; RunFor advances
 * it frame by frame. TempFolder owns a uniquely named directory, and ResourceRoot swaps the
 * loader's shared roots and puts the saved ones back.
 */
#include "tests/support/TestEngine.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>

#include "platform/io/DataFolder.h"
#include "platform/resources/Resources.h"

TestEngine::TestEngine(double fps) : settings_(Settings::OpenInMemory()), fps_(fps) {
    Settings::SetActive(settings_.get());
    Log::SetConsoleEnabled(false);  // tests read the log through the capture
    if (!DataFolder::HasCurrent()) {
        dataFolder_ = std::make_unique<TempFolder>();
        DataFolder::SetCurrent(dataFolder_->path());
    }
}

TestEngine::~TestEngine() {
    // Runs before the members are destroyed, so the global pointer does not outlive the store.
    Settings::SetActive(nullptr);
    // Only the engine that set the folder resets it; one set by the test stays for the next
    // engine.
    if (dataFolder_) DataFolder::SetCurrent({});
}

std::filesystem::path TestEngine::dataFolder() const {
    return dataFolder_ ? dataFolder_->path() : DataFolder::Current();
}

void TestEngine::RunFor(double seconds) {
    // Adding 0.5 rounds to the nearest frame: at 60 fps, 0.51 s is 30.6 frames and runs 31.
    long frames = static_cast<long>(seconds * fps_ + 0.5);
    for (long i = 0; i < frames; ++i) Frame();
}

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("sidelane-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
             std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so sorting keeps comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

void TempFolder::Write(const std::string& relative, const std::string& content) const {
    std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << content;
}

// The current roots are saved in the initializer list, before the body replaces them.
ResourceRoot::ResourceRoot(const std::filesystem::path& root, std::vector<std::filesystem::path> extraRoots)
    : previous_(Resources::Root()), previousExtras_(Resources::ExtraRoots()) {
    Resources::SetRoot(root);
    Resources::SetExtraRoots(std::move(extraRoots));
}
ResourceRoot::~ResourceRoot() {
    Resources::SetRoot(previous_);
    Resources::SetExtraRoots(previousExtras_);
}

std::filesystem::path GameResourceRoot() {
    return SIDELANE_SOURCE_DIR "/Resources";
}
std::filesystem::path TestResourceRoot() {
    return SIDELANE_SOURCE_DIR "/tests/data/Resources";
}
