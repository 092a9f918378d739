/*
 * Holds the base address of the statistics server for the process and checks addresses before use.
 * BuildAddress reads the one in the build's JSON and passes it through CheckAddress; it only
 * returns the result, and SetBaseAddress is what stores one.
 */
#include "platform/net/StatsServer.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/resources/Resources.h"

namespace {
std::string& Address() {
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static std::string address;
    return address;
}

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char p, char t) { return std::tolower(static_cast<unsigned char>(t)) == p; });
}
}  // namespace

const std::string& StatsServer::BaseAddress() {
    return Address();
}

void StatsServer::SetBaseAddress(std::string address) {
    Address() = std::move(address);
}

std::string StatsServer::CheckAddress(const std::string& text, const std::string& what) {
    const auto fail = [&](const std::string& why) -> std::invalid_argument {
        return std::invalid_argument(what + ": \"" + text + "\" " + why);
    };
    const std::size_t schemeLength = StartsWithNoCase(text, "http://")    ? 7
                                     : StartsWithNoCase(text, "https://") ? 8
                                                                          : 0;
    if (schemeLength == 0) throw fail("is not an http:// or https:// address");
    if (std::any_of(text.begin(), text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte <= ' ' || byte == 0x7F;
        }))
        throw fail("holds a blank or a control character");
    const std::size_t hostEnd = text.find_first_of("/?#", schemeLength);
    if (hostEnd == schemeLength || schemeLength == text.size()) throw fail("has no host");
    if (text.find_first_of("?#", schemeLength) != std::string::npos)
        throw fail("has a query or a fragment; give only the server's base address");
    std::string address = text;
    while (address.size() > schemeLength && address.back() == '/') address.pop_back();
    return address;
}

std::string StatsServer::BuildAddress() {
    const nlohmann::json build = Resources::LoadJson("Scenes/Build");
    // Must precede the lookups below: operator[] on a const json object requires the key to exist.
    if (!build.contains("statsUrl")) return {};
    const std::string file = Resources::FilePath("Scenes/Build").string();
    if (!build["statsUrl"].is_string())
        throw std::runtime_error(file + ": statsUrl: expected an address as text");
    const std::string text = build["statsUrl"].get<std::string>();
    if (text.empty()) return {};
    try {
        return CheckAddress(text, file + ": statsUrl");
    } catch (const std::invalid_argument& e) {
        // The message already names the file and the member; only the type changes, so that bad
        // build data is reported as a runtime_error throughout.
        throw std::runtime_error(e.what());
    }
}
