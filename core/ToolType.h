/*
 * Numbers the tools by type, an order that differs from ToolIndex for Pickaxe and Hammer.
 */
#pragma once

#include "platform/core/Fields.h"

enum class ToolType { Shoes = 0, Axe = 1, Pickaxe = 2, Hammer = 3, Oar = 4 };

template <>
struct EnumNames<ToolType> {
    static std::vector<std::string> Get() { return {"Shoes", "Axe", "Pickaxe", "Hammer", "Oar"}; }
};
