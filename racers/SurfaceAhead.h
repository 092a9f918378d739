#pragma once

#include <optional>

class CharacterBehaviour;
class GameObject;

// What the track just ahead of a racer asks for: overlap spheres along the racer's lane, a few
// metres ahead, read the surface tags there. The nearest obstacle decides the tool; with none in
// reach the ground asks for the shoes. In the air, the surface below the way ahead decides. The
// built-in player steers by it, and the wrong-tool hint names the button to tap by it.
class SurfaceAhead {
public:
    // The reach: at least lookAheadDistance metres, and as far as the racer runs in
    // lookAheadTime seconds at its forward speed.
    float lookAheadDistance = 4.0f;
    float lookAheadTime = 0.3f;
    float sampleSpacing = 0.5f;
    // The probe spheres: their centre this far above the racer's root (half a metre over the
    // feet of a racer 1.5 m tall), and their radius, well inside the 3 m lane.
    float probeHeight = -0.3f;
    float probeRadius = 0.75f;

    // The tool index (core/ToolIndex.h) a surface asks for: "log" the axe, "wall" and "Brick" the
    // hammer, anything under a parent tagged "climb" the pickaxe, "Water" the oar, "ground" and
    // "Tranbolin" the shoes. A part without a tag of its own takes its parent's or
    // grandparent's. None for anything else.
    static std::optional<int> ToolForSurface(const GameObject& surface);
    // The tool for the track ahead of the racer; none when nothing known is in reach.
    std::optional<int> ToolAhead(const CharacterBehaviour& racer) const;
};
