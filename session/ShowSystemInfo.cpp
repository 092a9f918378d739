/*
 * Writes the graphics device name and operating system into its own Text once, at start.
 */
#include "session/ShowSystemInfo.h"

#include "platform/device/Device.h"
#include "platform/ui/Text.h"

void ShowSystemInfo::Start() {
    Require(GetComponent<Text>(), "Text label")
        .SetText(Device::GraphicsDeviceName() + "-" + Device::OperatingSystem());
}
