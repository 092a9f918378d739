#pragma once

#include <filesystem>
#include <string>

// Display and device facts and requests. Headless, the requests are only recorded; the window
// layer reads them to set up the swap interval and its frame pacing.
class Device {
public:
    static void SetVSyncCount(int count);
    static int vSyncCount();
    static void SetTargetFrameRate(int framesPerSecond);
    static int targetFrameRate();

    // A random identifier made once per device and kept in the data folder ("device-id"); never
    // a hardware serial or the machine id. Without a data folder (tests, tools) one is made for
    // the process.
    static std::string UniqueIdentifier();
    // Where the identifier is kept; forgets the one read before.
    static void SetDataFolder(const std::filesystem::path& folder);
    static std::string OperatingSystem();
    static std::string GraphicsDeviceName();
    static void SetGraphicsDeviceName(std::string name);
};
