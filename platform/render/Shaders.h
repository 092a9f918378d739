#pragma once

#include <span>
#include <string_view>

// The shaders materials can name, with what each reads. Both renderers know the same list;
// the OpenGL one has a program for each, the null one draws the mask brush and unlit meshes
// into render textures on the CPU and nothing else.
//
//   Lit        lambert + ambient + simple specular, distance and ground height fog.
//              _Color, _SpecColor (rgb colour, a strength), _Glossiness (0..1), _EmissionColor,
//              _MainTex (optional)
//   LitMasked  Lit, hidden where the texture _MaskTex is darker than half (the dug ground face)
//   Unlit      _Color times _MainTex, with fog
//   Sky        the gradient behind everything: _ColorLow at the horizon, _ColorHigh overhead,
//              _Exponent shapes the blend (1 = even)
//   Particle   camera-facing quads, _Color times _MainTex times the particle colour, blended
//   MaskBrush  draws into a mask render texture: a vertex lands at
//              (position.xy - _ScaleOffset.xy) / _ScaleOffset.zw in uv space; passes 0 and 1
//              paint black (dug), passes 2 and 3 white (ground)
struct ShaderInfo {
    std::string_view name;
    int passes;
};

class Shaders {
public:
    static const ShaderInfo* Find(std::string_view name);
    static std::span<const ShaderInfo> All();
};
