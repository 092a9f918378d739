#pragma once

#include <vector>

#include "platform/core/Component.h"

class Collider;

// A volume on the track that teaches one tool: the first time the player's racer enters it, the
// tool buttons show its tools and the tutorial for its tool starts. It fires once per level build.
class Tutorial : public Component {
public:
    // The tool taught; numbered like ToolType, not like the buttons' tool index.
    enum class TutorialEnum { Shoes = 0, Axe = 1, Pickaxe = 2, Hammer = 3, Oar = 4 };

    std::vector<int> toolsList;  // tool indices to put on the player's buttons
    TutorialEnum tutorial = TutorialEnum::Shoes;

    void OnTriggerEnter(Collider& other) override;

    void Fields(FieldVisitor& visit) override {
        visit("toolsList", toolsList);
        visit("tutorial", tutorial);
    }
};

template <>
struct EnumNames<Tutorial::TutorialEnum> {
    static std::vector<std::string> Get() { return {"Shoes", "Axe", "Pickaxe", "Hammer", "Oar"}; }
};
