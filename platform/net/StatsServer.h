#pragma once

#include <string>

// Where the studio's statistics server is for this run: the base address (scheme, host, port
// and perhaps a path) that the fixed endpoint paths are appended to. The build's address is
// "statsUrl" in Scenes/Build; --stats-url overrides it. Empty means no server: nothing is sent.
class StatsServer {
public:
    static const std::string& BaseAddress();
    static void SetBaseAddress(std::string address);

    // The address without a trailing '/'. Throws std::invalid_argument naming `what` unless the
    // text is an http:// or https:// address with a host and no blank or control character.
    static std::string CheckAddress(const std::string& text, const std::string& what);
    // "statsUrl" of Scenes/Build, checked; empty when the member is absent or empty. Throws
    // std::runtime_error naming the file for a value that is not such an address.
    static std::string BuildAddress();
};
