#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

// A picture filling its RectElement: a sprite by resource path or a drawn shape
// ("shape:roundedRect"), tinted by color and optionally shown only in part (progress bars).
class Image : public Component {
public:
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };

    std::string sprite;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    // The shown part, 0 (nothing) to 1 (all), along fillMethod.
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::None;
    // Whether the pointer hits this image (and is stopped by it).
    bool raycastTarget = true;

    void Fields(FieldVisitor& visit) override;
    void Awake() override;

    void SetFillAmount(float amount);
    void SetSprite(const std::string& path) { sprite = path; }
    void SetColor(glm::vec4 value) { color = value; }
};

template <>
struct EnumNames<Image::FillMethod> {
    static std::vector<std::string> Get() { return {"None", "Horizontal", "Vertical", "Radial360"}; }
};
