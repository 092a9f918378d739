#pragma once

#include <span>
#include <string>
#include <string_view>

// GLSL bodies kept to what both desktop GLSL 3.30 and GLSL ES 3.00 accept; the header line
// picks the dialect, so the same sources serve a phone's context.
struct GlShaderSource {
    const char* vertex = nullptr;
    const char* fragment = nullptr;
};

enum class GlslDialect { Desktop330, Es300 };

std::string GlslHeader(GlslDialect dialect);

// Programs: "Lit", "LitMasked", "LitMasked layered" (its mask a layer of an array texture),
// "Water", "LitInstanced" (lit, transform and colour per instance), each also "... textured"
// (sampling "_MainTex"; without it the texture is white), "Unlit", "Sky", "MaskBrush",
// "Overlay". Particles use "Unlit". An unknown name has no sources.
GlShaderSource GlShaderSourceFor(std::string_view program);
// Every program's name.
std::span<const std::string_view> GlProgramNames();
