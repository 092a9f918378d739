#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "platform/ui/FontAtlas.h"
#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/UiMesh.h"

class Canvas;
class GameObject;
class OverlayContext;
class Scene;
class Texture2D;

// How buttons show their state, on the button's whole subtree (its image, icon and label).
struct ButtonLooks {
    // Held down: darker and slightly smaller about the button's centre.
    float pressedShade = 0.8f;
    float pressedScale = 0.95f;
    // Not interactable: greyed.
    float disabledDesaturate = 1.0f;  // 0 keeps the colour, 1 all grey
    float disabledShade = 0.85f;
    float disabledAlpha = 0.6f;
};

// Draws the scene's UI as an overlay pass of the renderer:
//     renderer.AddOverlayPass([&ui](OverlayContext& context, Scene& scene) { ui.Draw(context, scene); });
// Every active Canvas subtree in hierarchy order (parents before children, siblings in order),
// each enabled Image and Text, tinted by their colour and the opacity of the CanvasGroups above
// them, buttons pressed or greyed. Each canvas is one draw call on one texture, the UI atlas of
// sprites and glyphs, at the canvas's own size for the game view (Canvas::CanvasSize).
//
// Building the triangles (Build) needs no renderer and no GL.
class UiRenderer {
public:
    // Draws the sprites, loads the PNG sprites of Resources/UI/Sprites and opens the fonts.
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void Draw(OverlayContext& context, const Scene& scene);

    // The frame's triangles for a game view of `screenSize` pixels. A canvas size given here
    // replaces each canvas's own (tests lay out on the reference 1080 x 1920).
    const UiMesh& Build(const Scene& scene, glm::vec2 screenSize, glm::vec2 canvasSize = glm::vec2(0.0f));
    const UiMesh& mesh() const { return mesh_; }
    // The UI atlas as a texture.
    const Texture2D& texture() const;

    SpriteAtlas& sprites() { return sprites_; }
    FontAtlas& fonts() { return fonts_; }

    TextEffects textEffects;
    ButtonLooks buttonLooks;

private:
    struct Look;
    void BuildOnce(const Scene& scene, glm::vec2 screenSize, glm::vec2 canvasSize);
    void DrawCanvas(const GameObject& object, const Canvas& canvas, glm::vec2 screenSize,
                    glm::vec2 canvasSize);
    void Visit(const GameObject& object, glm::vec2 canvasSize, float pixelsPerUnit, const Look& parent);

    SpriteAtlas sprites_;
    FontAtlas fonts_;
    UiMesh mesh_;
};
