#pragma once

#include <string>

// Display and device facts and requests. Headless, the requests are only recorded; the window
// layer reads them to set up the swap interval and its frame pacing.
class Device {
public:
    static void SetVSyncCount(int count);
    static int vSyncCount();
    static void SetTargetFrameRate(int framesPerSecond);
    static int targetFrameRate();

    static std::string UniqueIdentifier();
    static std::string OperatingSystem();
    static std::string GraphicsDeviceName();
    static void SetGraphicsDeviceName(std::string name);
};
