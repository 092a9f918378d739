/*
 * Walks the scene's canvases, gathers their images and texts into one mesh and draws it batch by
 * batch. Build refills the mesh and starts over when the glyph atlas was renewed meanwhile;
 * BuildOnce picks and orders the outer canvases, DrawCanvas opens a batch for each, and Visit
 * descends through the objects. Opacity and button looks travel down in a Look that each object
 * copies before changing, so siblings do not affect each other. The mesh is reused, so the
 * reference from Build shows only the latest build.
 */
#include "platform/ui/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/core/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectElement.h"
#include "platform/ui/Text.h"

namespace {
// The names from the root down, joined by slashes, which tell the sprite lookup who asked for a
// sprite that was not found.
std::string ObjectPath(const GameObject& object) {
    std::string path = object.name();
    for (const GameObject* o = object.parent(); o; o = o->parent()) path = o->name() + "/" + path;
    return path;
}

// An object waiting to be destroyed is left out even while it still counts as active.
bool Drawn(const GameObject& object) {
    return object.activeInHierarchy() && !object.destroyPending();
}
}  // namespace

// What the subtree being walked inherits: group opacity and the looks of buttons above it.
struct UiRenderer::Look {
    float alpha = 1.0f;
    float shade = 1.0f;
    float desaturate = 0.0f;
    UiPlacement placement;  // a pressed button's shrink

    // Grey comes first, then shade, and opacity touches alpha alone. With the default disabled
    // look, opaque red turns to grey 0.299, times 0.85 is about 0.254, at alpha 0.6.
    glm::vec4 Apply(glm::vec4 color) const {
        glm::vec3 rgb(color);
        float grey = 0.299f * rgb.x + 0.587f * rgb.y + 0.114f * rgb.z;
        rgb = glm::mix(rgb, glm::vec3(grey), desaturate) * shade;
        return {rgb, color.w * alpha};
    }
};

// fonts_ is built on sprites_, so sprites_ has to stay declared before it in the class.
UiRenderer::UiRenderer() : fonts_(sprites_) {
    sprites_.LoadFolder("UI/Sprites");
}

UiRenderer::~UiRenderer() = default;

// Draws the object's images, then its texts, then its children, so that later ones cover earlier
// ones.
void UiRenderer::Visit(const GameObject& object, glm::vec2 canvasSize, float pixelsPerUnit,
                       const Look& parent) {
    if (!Drawn(object)) return;
    Look look = parent;
    // Groups multiply: 0.5 inside 0.5 leaves 0.25. NaN counts as 0, because clamp would let it
    // through.
    for (const CanvasGroup* group : object.GetComponents<CanvasGroup>())
        if (group->enabled())
            look.alpha *= std::isnan(group->alpha) ? 0.0f : std::clamp(group->alpha, 0.0f, 1.0f);
    // An invisible group hides everything below it: nothing to draw there.
    if (look.alpha <= 0.0f) return;

    const RectElement* rect = object.GetComponent<RectElement>();
    // The first enabled button decides the look, and the break below ignores the others.
    for (const Button* button : object.GetComponents<Button>()) {
        if (!button->enabled()) continue;
        if (!button->IsInteractable()) {
            // Greying takes the stronger of the two, while shade and alpha multiply with what the
            // parents passed down.
            look.desaturate = std::max(look.desaturate, buttonLooks.disabledDesaturate);
            look.shade *= buttonLooks.disabledShade;
            look.alpha *= buttonLooks.disabledAlpha;
        } else if (button->pressed() && rect) {
            glm::vec4 r = rect->ScreenRect(canvasSize);
            glm::vec2 centre(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
            float k = buttonLooks.pressedScale;
            look.shade *= buttonLooks.pressedShade;
            // Scales about the centre: p becomes centre * (1 - k) + k * p. With the centre at x =
            // 100 and k = 0.95, 100 stays put and 200 moves to 195.
            look.placement = look.placement.Then({centre * (1.0f - k), glm::vec2(k)});
        }
        break;
    }

    if (rect) {
        RectElement::Frame frame = rect->CanvasFrame(canvasSize);
        // The frame takes local points to the canvas, and the inherited shrink is then applied in
        // canvas units, where it was computed.
        UiPlacement placement = look.placement.Then({frame.origin, frame.scale});
        for (const Image* image : object.GetComponents<Image>()) {
            if (!image->enabled()) continue;
            const Sprite* sprite = sprites_.Find(image->sprite);
            // The object's path is put together only when the plain lookup finds nothing.
            if (!sprite) sprite = &sprites_.Get(image->sprite, ObjectPath(object));
            // The placeholder stays magenta whatever the tint, so that it is seen.
            glm::vec4 color = sprite == &sprites_.placeholder() ? glm::vec4(1.0f, 1.0f, 1.0f, image->color.w)
                                                                : image->color;
            mesh_.AddImage(*sprite, frame.size, placement, look.Apply(color), image->fillMethod,
                           image->fillAmount);
        }
        for (const Text* text : object.GetComponents<Text>()) {
            if (!text->enabled() || text->text.empty()) continue;
            // Laid out in the unscaled frame size; the placement does the scaling when the glyphs
            // are added.
            TextLayout layout =
                fonts_.Layout(text->text, text->fontSize, text->bold, text->alignment, frame.size);
            mesh_.AddText(layout, placement, look.Apply(text->color), textEffects, fonts_, pixelsPerUnit);
        }
    }
    for (size_t i = 0; i < object.childCount(); ++i) Visit(*object.child(i), canvasSize, pixelsPerUnit, look);
}

void UiRenderer::DrawCanvas(const GameObject& object, const Canvas& canvas, glm::vec2 screenSize,
                            glm::vec2 canvasSize) {
    // A given size counts only when both sides are positive; the default of zero selects the
    // canvas's own.
    glm::vec2 size = canvasSize.x > 0.0f && canvasSize.y > 0.0f ? canvasSize : canvas.CanvasSize(screenSize);
    // Taken from the widths alone: a 1080 pixel screen over a 540 unit canvas gives 2.
    float pixelsPerUnit = screenSize.x > 0.0f && size.x > 0.0f ? screenSize.x / size.x : 1.0f;
    mesh_.BeginBatch(size);
    Visit(object, size, pixelsPerUnit, Look{});
}

void UiRenderer::BuildOnce(const Scene& scene, glm::vec2 screenSize, glm::vec2 canvasSize) {
    mesh_.Clear();
    // The outermost drawn canvases, each with the first enabled canvas of its object, in the
    // scene's order (roots in order, each depth first). A canvas inside another is drawn by
    // the walk of the outer one. Found through the scene's list of canvases, not by walking a
    // level's thousands of objects.
    struct Top {
        std::vector<size_t> path;  // child indices from the root down
        const GameObject* object;
        const Canvas* canvas;
    };
    std::vector<Top> tops;
    for (const Canvas* canvas : scene.FindObjectsOfType<Canvas>()) {
        const GameObject& object = *canvas->gameObject();
        if (!Drawn(object)) continue;
        bool inner = false;
        for (const GameObject* up = object.parent(); up && !inner; up = up->parent()) {
            // The flag serves here too: nothing below an object that is being destroyed gets
            // drawn.
            if (up->destroyPending()) inner = true;
            for (const Canvas* outer : up->GetComponents<Canvas>()) inner = inner || outer->enabled();
        }
        // An object with several canvases turns up once for each, but its subtree must be drawn
        // once.
        if (inner || std::any_of(tops.begin(), tops.end(), [&](const Top& t) { return t.object == &object; }))
            continue;
        Top top{{}, &object, object.GetComponent<Canvas>()};
        for (const Canvas* first : object.GetComponents<Canvas>())
            if (first->enabled()) {
                top.canvas = first;
                break;
            }
        // Collects sibling indices from the object up to its root, hence the reversal afterwards.
        // The third child of the first root gets {0, 2}.
        for (const GameObject* at = &object; at; at = at->parent()) {
            const GameObject* parent = at->parent();
            size_t count = parent ? parent->childCount() : scene.roots().size();
            for (size_t i = 0; i < count; ++i)
                if ((parent ? parent->child(i) : scene.roots()[i].get()) == at) {
                    top.path.push_back(i);
                    break;
                }
        }
        std::reverse(top.path.begin(), top.path.end());
        tops.push_back(std::move(top));
    }
    // Vectors compare element by element, which is depth-first order: {0, 2} comes before {1}.
    std::sort(tops.begin(), tops.end(), [](const Top& a, const Top& b) { return a.path < b.path; });
    for (const Top& top : tops) DrawCanvas(*top.object, *top.canvas, screenSize, canvasSize);
}

const UiMesh& UiRenderer::Build(const Scene& scene, glm::vec2 screenSize, glm::vec2 canvasSize) {
    // Making room for new glyphs throws the older pictures away; the frame is then laid out
    // again on the fresh ones (the second pass finds them all).
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A changed generation means that quads added earlier in this pass may point at pictures
        // that are gone. The limit of three attempts ends the loop even if the glyphs never fit
        // together.
        std::uint64_t generation = fonts_.generation();
        BuildOnce(scene, screenSize, canvasSize);
        if (fonts_.generation() == generation) break;
    }
    return mesh_;
}

const Texture2D& UiRenderer::texture() const {
    return sprites_.texture();
}

void UiRenderer::Draw(OverlayContext& context, const Scene& scene) {
    glm::vec2 screen(context.screenSize());
    Build(scene, screen);
    if (mesh_.vertices().empty()) return;
    const Texture2D& atlas = texture();
    // The canvas size belongs to the shared context, so it is put back after the batches have set
    // their own.
    glm::vec2 previous = context.canvasSize();
    std::span<const OverlayVertex> all(mesh_.vertices());
    for (const UiMesh::Batch& batch : mesh_.batches()) {
        // The last canvas may have added nothing.
        if (batch.count == 0) continue;
        context.SetCanvasSize(batch.canvasSize);
        context.DrawTriangles(all.subspan(batch.first, batch.count), &atlas);
    }
    context.SetCanvasSize(previous);
}
