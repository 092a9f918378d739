/*
 * Holds a fixed table of shader names and pass counts, searched from the front; an unknown name
 * gives null, which callers must check for.
 */
#include "platform/render/Shaders.h"

#include <array>

namespace {
constexpr std::array<ShaderInfo, 7> kShaders{{
    {"Lit", 1},
    {"LitMasked", 1},
    {"Unlit", 1},
    {"Sky", 1},
    {"Particle", 1},
    {"MaskBrush", 4},
    {"Water", 1},
}};
}  // namespace

const ShaderInfo* Shaders::Find(std::string_view name) {
    for (const ShaderInfo& info : kShaders)
        if (info.name == name) return &info;
    return nullptr;
}

std::span<const ShaderInfo> Shaders::All() {
    return kShaders;
}
