#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

// A text label laid out in its RectElement. Labels never catch the pointer: a label on a button
// lets the press through to the button.
class Text : public Component {
public:
    enum class Alignment { Left, Center, Right };

    std::string text;
    float fontSize = 36.0f;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    Alignment alignment = Alignment::Left;
    bool bold = false;

    void Fields(FieldVisitor& visit) override;

    void SetText(const std::string& value) { text = value; }
};

template <>
struct EnumNames<Text::Alignment> {
    static std::vector<std::string> Get() { return {"Left", "Center", "Right"}; }
};
