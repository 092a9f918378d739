#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/ToolType.h"

// The tool index numbers the five tools wherever the game lists them: a racer's ToolSwitch.tools,
// the tool buttons with their sprites and orderList, a section's toolIndicesInPlatform, tool
// boxes, fixed-tool volumes, --autoplay-tool and the race trace. It follows the buttons' order,
// which is not ToolType's: the hammer is index 2 but ToolType 3, the pickaxe index 3 but
// ToolType 2; the shoes, the axe and the oar have the same number in both. Of and TypeOf below are
// the only place that relation is written. tools/make-sections.py reads this file and stops when
// its own tool table says otherwise.
namespace ToolIndex {

inline constexpr int Shoes = 0;
inline constexpr int Axe = 1;
inline constexpr int Hammer = 2;
inline constexpr int Pickaxe = 3;
inline constexpr int Oar = 4;
inline constexpr int Count = 5;

// By tool index, as the designers' tables and the tests' messages name the tools.
inline constexpr std::array<std::string_view, Count> Names = {"shoes", "axe", "hammer", "pickaxe", "oar"};

// The tool index of a tool type; -1 for a value outside the enumeration.
constexpr int Of(ToolType type) {
    switch (type) {
        case ToolType::Shoes:
            return Shoes;
        case ToolType::Axe:
            return Axe;
        case ToolType::Hammer:
            return Hammer;
        case ToolType::Pickaxe:
            return Pickaxe;
        case ToolType::Oar:
            return Oar;
    }
    return -1;
}

// The tool type of a tool index; none outside 0 to 4.
constexpr std::optional<ToolType> TypeOf(int index) {
    switch (index) {
        case Shoes:
            return ToolType::Shoes;
        case Axe:
            return ToolType::Axe;
        case Hammer:
            return ToolType::Hammer;
        case Pickaxe:
            return ToolType::Pickaxe;
        case Oar:
            return ToolType::Oar;
        default:
            return std::nullopt;
    }
}

// "tool 7" for an index outside 0 to 4, so a message about a bad index still reads.
inline std::string Name(int index) {
    if (index >= 0 && index < Count) return std::string(Names[static_cast<size_t>(index)]);
    return "tool " + std::to_string(index);
}

}  // namespace ToolIndex
