#include "platform/device/Device.h"

#include <sys/utsname.h>

#include <fstream>
#include <functional>

namespace {
struct DeviceState {
    int vSyncCount = 1;
    int targetFrameRate = -1;
    std::string graphicsDeviceName = "Null";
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

std::string Device::UniqueIdentifier() {
    // The machine id is stable across runs and does not identify the user beyond this device.
    std::ifstream in("/etc/machine-id");
    std::string id;
    if (in >> id && !id.empty()) return id;
    return "unknown-device";
}

std::string Device::OperatingSystem() {
    utsname name{};
    if (uname(&name) != 0) return "Linux";
    return std::string(name.sysname) + " " + name.release;
}
