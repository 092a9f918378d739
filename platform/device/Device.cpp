/*
 * Keeps display settings and device facts in one process-wide state that the setters write and the
 * getters read back. Most of the work is in UniqueIdentifier, which tries the cached value, then
 * the file in the data folder, and finally makes a new identifier and tries to store it. File
 * errors end up as log warnings, so the caller gets an identifier either way.
 */
#include "platform/device/Device.h"

#include <sys/utsname.h>

#include <functional>
#include <optional>
#include <random>

#include "platform/core/Log.h"
#include "platform/io/Files.h"

namespace {
struct DeviceState {
    int vSyncCount = 1;
    int targetFrameRate = -1;
    std::string graphicsDeviceName = "Null";
    std::filesystem::path dataFolder;
    std::string uniqueIdentifier;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}
}  // namespace

void Device::SetVSyncCount(int count) {
    State().vSyncCount = count;
}
int Device::vSyncCount() {
    return State().vSyncCount;
}
void Device::SetTargetFrameRate(int framesPerSecond) {
    State().targetFrameRate = framesPerSecond;
}
int Device::targetFrameRate() {
    return State().targetFrameRate;
}
void Device::SetGraphicsDeviceName(std::string name) {
    State().graphicsDeviceName = std::move(name);
}
std::string Device::GraphicsDeviceName() {
    return State().graphicsDeviceName;
}

namespace {
bool IsDeviceId(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string NewDeviceId() {
    std::random_device random;
    std::string id;
    static constexpr char kHex[] = "0123456789abcdef";
    while (id.size() < 32) {
        unsigned int bits = random();
        // Each draw gives up to eight digits, lowest four bits first: 0x1A2B3C4D appends
        // "d4c3b2a1", and four such draws fill the 32 digits.
        for (int i = 0; i < 8 && id.size() < 32; ++i, bits >>= 4) id += kHex[bits & 0xF];
    }
    return id;
}
}  // namespace

void Device::SetDataFolder(const std::filesystem::path& folder) {
    State().dataFolder = folder;
    // Without this the cached identifier would hide the one in the new folder. An identifier
    // handed out earlier may therefore differ from the next one, so the folder should be set
    // before the first use.
    State().uniqueIdentifier.clear();
}

std::string Device::UniqueIdentifier() {
    DeviceState& state = State();
    if (!state.uniqueIdentifier.empty()) return state.uniqueIdentifier;
    if (state.dataFolder.empty()) return state.uniqueIdentifier = NewDeviceId();
    const std::filesystem::path file = state.dataFolder / "device-id";
    try {
        if (std::optional<std::string> text = Files::ReadAll(file)) {
            std::string id = *text;
            while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
            // The file is written with a line end, which has to be stripped before this test for
            // exactly 32 lowercase hex digits.
            if (IsDeviceId(id)) return state.uniqueIdentifier = id;
            Log::Warning(file.string() + ": not a device identifier; a new one is made");
        }
    } catch (const std::exception& e) {
        Log::Warning(std::string(e.what()) + "; a new device identifier is made");
    }
    // Cached before the write, so that after a failed write later calls still return the same
    // value until the data folder is set again.
    state.uniqueIdentifier = NewDeviceId();
    try {
        Files::WriteAtomically(file, state.uniqueIdentifier + "\n");
    } catch (const std::exception& e) {
        Log::Warning(std::string(e.what()) + "; the device identifier lasts for this run only");
    }
    return state.uniqueIdentifier;
}

std::string Device::OperatingSystem() {
    utsname name{};
    if (uname(&name) != 0) return "Linux";
    return std::string(name.sysname) + " " + name.release;
}
