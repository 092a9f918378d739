#pragma once

#include "platform/core/Fields.h"

// Material roles that a theme colours. The numbers are stored in palette files: keep them.
enum class GroupType {
    S_RendererFog = 0,
    SkyBoxLow = 1,
    SkyBoxHigh = 2,
    Ground = 3,
    Decor = 4,
    Obstacles = 5,
    VehicleBody = 6,
    GroundHeightFog = 7
};

template <>
struct EnumNames<GroupType> {
    static std::vector<std::string> Get() {
        return {"S_RendererFog", "SkyBoxLow", "SkyBoxHigh",  "Ground",
                "Decor",         "Obstacles", "VehicleBody", "GroundHeightFog"};
    }
};
