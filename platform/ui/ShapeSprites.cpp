/*
 * Draws the UI's shapes and icons from distance functions. Small functions measure the distance
 * from a point to a circle, box, line or polygon; Union, Minus, Intersect and Rotated combine them
 * into new functions, which run only when Painter::Fill samples them for each pixel. Icon paints a
 * list of layers in order over one dark outline, Primitive paints a single white shape, and both
 * finish with Painter::Take, which empties the painter. A fixed table links each name to its
 * drawing function, and ShapeSprites::Names and Draw both read it.
 */
#include "platform/ui/ShapeSprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <utility>

namespace {
using glm::vec2;

// Signed distance to a shape in design units: negative inside, zero on the edge.
using Sdf = std::function<float(vec2)>;

float Circle(vec2 p, vec2 centre, float radius) {
    return glm::length(p - centre) - radius;
}

// `half` includes the rounding: the box is shrunk by `radius` and then grown back. With half (16,
// 29) and radius 6, a point 16 to the right of the centre gives q = (6, -23), so 6 + 0 - 6 = 0,
// exactly on the edge.
float Box(vec2 p, vec2 centre, vec2 half, float radius) {
    vec2 q = glm::abs(p - centre) - half + radius;
    return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// A line with round ends: h is where p projects onto a-b, held to 0..1 so that past an end the
// distance is to that end point. The two points must differ, or the division is 0 / 0.
float Segment(vec2 p, vec2 a, vec2 b, float radius) {
    vec2 pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - radius;
}

// Any simple polygon, convex or not.
float Polygon(vec2 p, const std::vector<vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float sign = 1.0f;
    // j trails i by one and starts at the last vertex, so the closing edge is covered and the list
    // need not repeat its first point.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        vec2 e = v[j] - v[i];
        vec2 w = p - v[i];
        vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        // Keep d as the first argument. An edge of zero length, such as the one at PickArm's tip,
        // gives 0 / 0 above; the NaN loses the comparison, and std::min returns d unchanged.
        d = std::min(d, glm::dot(b, b));
        // Each edge that a horizontal ray from p crosses flips the sign, so an odd count means
        // inside. One end of an edge counts and the other does not, so a vertex shared by two
        // edges is not counted twice.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

// Not an exact distance, but close enough near the edge for anti-aliasing.
float Ellipse(vec2 p, vec2 centre, vec2 radii) {
    return (glm::length((p - centre) / radii) - 1.0f) * std::min(radii.x, radii.y);
}

// The band runs from radius - halfWidth to radius + halfWidth: 28 and 3.5 give 24.5 to 31.5.
float Ring(vec2 p, vec2 centre, float radius, float halfWidth) {
    return std::abs(Circle(p, centre, radius)) - halfWidth;
}

// The direction of a clock hand: 0 degrees up, growing clockwise on the screen (y down).
vec2 ClockDirection(float degrees) {
    float a = degrees * std::numbers::pi_v<float> / 180.0f;
    return {std::sin(a), -std::cos(a)};
}

vec2 RotateAbout(vec2 p, vec2 centre, float degrees) {
    float a = degrees * std::numbers::pi_v<float> / 180.0f;
    vec2 d = p - centre;
    return centre + vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
}

// Turning the sampled point back by `degrees` turns the picture forward, clockwise on the screen.
Sdf Rotated(Sdf shape, vec2 centre, float degrees) {
    return [shape = std::move(shape), centre, degrees](vec2 p) {
        return shape(RotateAbout(p, centre, -degrees));
    };
}

// The nearest shape wins. An empty list leaves 1e9, far outside, so nothing is drawn.
Sdf Union(std::vector<Sdf> shapes) {
    return [shapes = std::move(shapes)](vec2 p) {
        float d = 1e9f;
        for (const Sdf& s : shapes) d = std::min(d, s(p));
        return d;
    };
}

// Negating `cut` swaps its inside and outside, so the larger value is negative only within the
// shape and outside the cut.
Sdf Minus(Sdf shape, Sdf cut) {
    return [shape = std::move(shape), cut = std::move(cut)](vec2 p) { return std::max(shape(p), -cut(p)); };
}

Sdf Intersect(Sdf a, Sdf b) {
    return [a = std::move(a), b = std::move(b)](vec2 p) { return std::max(a(p), b(p)); };
}

// Draws distance shapes into a square picture of `pixels` pixels covering `designSize` units.
// It paints with premultiplied alpha and hands out straight alpha.
class Painter {
public:
    Painter(int pixels, float designSize)
        : image_(pixels, pixels), unit_(designSize / static_cast<float>(pixels)) {}

    // Composites a grey shape over what is drawn; softness widens the edge (design units).
    void Fill(const Sdf& shape, float grey, float alpha = 1.0f, float softness = 0.0f) {
        // The edge blends over this width, centred on distance 0, where coverage is a half. An
        // icon pixel is 100 / 128 = 0.78 units; softness 2.5 makes the blend 3.28 wide, 1.64 to
        // each side.
        float edge = unit_ + softness;
        for (int y = 0; y < image_.height; ++y)
            for (int x = 0; x < image_.width; ++x) {
                vec2 p((static_cast<float>(x) + 0.5f) * unit_, (static_cast<float>(y) + 0.5f) * unit_);
                float coverage = std::clamp(0.5f - shape(p) / edge, 0.0f, 1.0f) * alpha;
                if (coverage <= 0.0f) continue;
                glm::vec4 dst = glm::vec4(image_.At(x, y)) / 255.0f;
                glm::vec4 src(grey * coverage, grey * coverage, grey * coverage, coverage);
                glm::vec4 out = src + dst * (1.0f - coverage);
                image_.Set(x, y, glm::u8vec4(glm::round(glm::clamp(out, 0.0f, 1.0f) * 255.0f)));
            }
    }

    // `edgeGrey` is the colour the transparent pixels take: that of the outermost paint.
    Bitmap Take(float edgeGrey) {
        auto edge = static_cast<std::uint8_t>(std::lround(edgeGrey * 255.0f));
        for (size_t i = 0; i < image_.pixels.size(); i += 4) {
            unsigned alpha = image_.pixels[i + 3];
            // Divides by alpha, with half of alpha added to round to nearest. Grey 0.72 at half
            // coverage is held as 92 with alpha 128 and comes out as (92 * 255 + 64) / 128 = 183.
            for (size_t c = 0; c < 3; ++c)
                image_.pixels[i + c] = alpha == 0
                                           ? edge
                                           : static_cast<std::uint8_t>(std::min(
                                                 255u, (image_.pixels[i + c] * 255u + alpha / 2) / alpha));
        }
        // The bitmap is moved out, so nothing may be painted after this.
        return std::move(image_);
    }

private:
    Bitmap image_;
    float unit_;
};

// Icons are drawn on a 100 x 100 grid (y down) into 128 pixels.
constexpr int kIconPixels = 128;
constexpr float kIconGrid = 100.0f;
constexpr float kLight = 1.0f;
constexpr float kShade = 0.72f;  // the second tone of two-tone icons (handles, soles)
constexpr float kOutlineGrey = 0.08f;

struct Layer {
    Sdf shape;
    float grey = kLight;
};

ShapeSprite Icon(const std::vector<Layer>& layers, float outline = 3.5f, float outlineAlpha = 0.55f) {
    Painter painter(kIconPixels, kIconGrid);
    if (outline > 0.0f) {
        std::vector<Sdf> all;
        for (const Layer& layer : layers) all.push_back(layer.shape);
        // One outline for the whole union, not one per layer: translucent outlines would darken
        // where they overlap.
        Sdf silhouette = Union(std::move(all));
        // Subtracting `outline` from the distance moves the edge out by that much. Painted first,
        // so that the layers leave only its rim in plain view.
        painter.Fill([&](vec2 p) { return silhouette(p) - outline; }, kOutlineGrey, outlineAlpha, 2.5f);
    }
    for (const Layer& layer : layers) painter.Fill(layer.shape, layer.grey);
    ShapeSprite sprite{painter.Take(outline > 0.0f ? kOutlineGrey : layers.front().grey), {}};
    sprite.style.preserveAspect = true;
    return sprite;
}

// The "off" form of an icon: a gap cut through it along the diagonal and a bar across.
std::vector<Layer> Struck(std::vector<Layer> layers) {
    vec2 a(18.0f, 18.0f), b(82.0f, 82.0f);
    for (Layer& layer : layers)
        layer.shape = Minus(layer.shape, [a, b](vec2 p) { return Segment(p, a, b, 11.0f); });
    // Added after the cut so that it is not cut itself. Half widths 11 and 5 leave a gap of 6
    // units on each side of the bar, narrower than two outlines of 3.5, so Icon's outline fills it
    // with dark.
    layers.push_back({[a, b](vec2 p) { return Segment(p, a, b, 5.0f); }});
    return layers;
}

std::vector<Layer> PhoneLayers(bool vibrating) {
    std::vector<Layer> layers = {
        {[](vec2 p) {
            return Box(p, {50, 50}, {16, 29}, 6);
        }},
        {[](vec2 p) {
             return Box(p, {50, 46}, {11, 19}, 2);
         },
         0.5f},
        {[](vec2 p) {
             return Circle(p, {50, 72}, 3);
         },
         0.5f},
    };
    if (vibrating)
        for (float side : {-1.0f, 1.0f}) {
            // `side` is captured by value because the shape is sampled after the loop has ended.
            // The inner bars stand at x = 24 and 76, the shorter outer ones at 13 and 87.
            layers.push_back({[side](vec2 p) {
                return Segment(p, {50 + side * 26, 38}, {50 + side * 26, 62}, 3);
            }});
            layers.push_back({[side](vec2 p) {
                return Segment(p, {50 + side * 37, 43}, {50 + side * 37, 57}, 3);
            }});
        }
    return layers;
}

std::vector<Layer> SpeakerLayers() {
    vec2 centre(48, 50);
    auto wave = [centre](float radius) {
        return [centre, radius](vec2 p) {
            // The right-hand quarter of a ring, with round ends.
            float arc = std::max(
                Ring(p, centre, radius, 3.5f),
                Polygon(p, {centre, {centre.x + 60, centre.y - 50}, {centre.x + 60, centre.y + 50}}));
            // The triangle's sides leave the centre at atan(60 / 50) = 50.2 degrees from the
            // vertical, so caps at 50 and 130 degrees sit on the cut ends of the arc.
            vec2 end1 = centre + radius * ClockDirection(50), end2 = centre + radius * ClockDirection(130);
            return std::min({arc, Circle(p, end1, 3.5f), Circle(p, end2, 3.5f)});
        };
    };
    return {
        {[](vec2 p) {
            return Box(p, {22, 50}, {8, 11}, 2);
        }},
        {[](vec2 p) {
            return Polygon(p, {{26, 39}, {48, 20}, {48, 80}, {26, 61}}) - 1.5f;
        }},
        {wave(15.0f)},
        {wave(28.0f)},
    };
}

std::vector<Layer> NoteLayers() {
    auto head = [](vec2 centre) {
        return [centre](vec2 p) { return Ellipse(RotateAbout(p, centre, 22), centre, {11, 8}); };
    };
    return {
        {head({31, 74})},
        {head({71, 66})},
        {[](vec2 p) {
            return Segment(p, {40.5f, 72}, {40.5f, 24}, 2.8f);
        }},
        {[](vec2 p) {
            return Segment(p, {80.5f, 64}, {80.5f, 16}, 2.8f);
        }},
        {[](vec2 p) {
            return Polygon(p, {{38, 18}, {83, 10}, {83, 23}, {38, 31}}) - 1.0f;
        }},
    };
}

ShapeSprite Gear() {
    vec2 c(50, 50);
    std::vector<Sdf> parts = {[c](vec2 p) { return Circle(p, c, 28); }};
    for (int k = 0; k < 8; ++k) {
        float angle = static_cast<float>(k) * 45.0f;
        // A tooth spans 24 to 42 units from the centre, overlapping the body of radius 28 so that
        // no seam shows at its root.
        parts.push_back(Rotated([c](vec2 p) { return Box(p, {c.x, c.y - 33}, {7.5f, 9}, 2); }, c, angle));
    }
    Sdf gear = Minus(Union(std::move(parts)), [c](vec2 p) { return Circle(p, c, 11); });
    return Icon({{gear}});
}

ShapeSprite RestartArrow() {
    vec2 c(50, 54);
    float radius = 28.0f;
    // The ring with a gap from twelve o'clock to 50 degrees, the arrow at twelve pointing clockwise.
    Sdf gap = [c](vec2 p) {
        return Polygon(p, {c, c + 70.0f * ClockDirection(0), c + 70.0f * ClockDirection(50)});
    };
    Sdf arc = Minus([c, radius](vec2 p) { return Ring(p, c, radius, 6); }, gap);
    vec2 tail = c + radius * ClockDirection(50);
    // The radius equals the ring's half width, which rounds the cut end. The other end, at twelve,
    // lies under the arrow head.
    Sdf tailCap = [tail](vec2 p) { return Circle(p, tail, 6); };
    Sdf head = [c, radius](vec2 p) {
        float y = c.y - radius;
        return Polygon(p, {{46, y - 15}, {67, y}, {46, y + 15}}) - 1.0f;
    };
    return Icon({{Union({arc, tailCap, head})}});
}

ShapeSprite Shoe() {
    // A low running shoe from the side, toe to the right.
    return Icon({
        {[](vec2 p) {
            return Polygon(p,
                           {{15, 72}, {15, 42}, {33, 39}, {43, 49}, {64, 53}, {83, 58}, {89, 66}, {89, 72}}) -
                   3.0f;
        }},
        {[](vec2 p) {
             return Box(p, {52, 77}, {40, 6}, 5);
         },
         kShade},
        {[](vec2 p) {
             return Segment(p, {45, 51}, {50, 45}, 2.2f);
         },
         kShade},
        {[](vec2 p) {
             return Segment(p, {54, 53}, {59, 47}, 2.2f);
         },
         kShade},
        {[](vec2 p) {
             return Box(p, {18, 52}, {3, 8}, 2);
         },
         kShade},
    });
}

ShapeSprite Axe() {
    Sdf blade = Intersect(
        [](vec2 p) {
            return Polygon(p, {{55, 15}, {55, 39}, {16, 51}, {16, 5}});
        },
        [](vec2 p) {
            // The circle meets the blade's wide side at x = 58 - 42 = 16 and trims its corners,
            // which curves the cutting edge.
            return Circle(p, {58, 28}, 42);
        });
    return Icon({
        {[](vec2 p) {
             return Segment(p, {49, 10}, {61, 92}, 5);
         },
         kShade},
        {blade},
        {[](vec2 p) {
            return Box(p, {62, 27}, {6, 9}, 2);
        }},
    });
}

ShapeSprite Hammer() {
    return Icon({
        {[](vec2 p) {
             return Segment(p, {50, 34}, {50, 92}, 5.5f);
         },
         kShade},
        {[](vec2 p) {
            return Box(p, {50, 40}, {9, 6}, 2);
        }},
        {[](vec2 p) {
            return Box(p, {50, 24}, {32, 11}, 3);
        }},
    });
}

// One arm of a pick's head: a bar bent along an arc round `centre`, from the top of the arc out to
// `sweep` degrees on one side, tapering from its root to a sharp point.
std::vector<vec2> PickArm(vec2 centre, float radius, float sweep, float side, float rootHalfWidth) {
    constexpr int kSteps = 12;
    std::vector<vec2> outer, inner;
    for (int k = 0; k <= kSteps; ++k) {
        float t = static_cast<float>(k) / kSteps;
        vec2 direction = ClockDirection(side * sweep * t);
        // Squaring t keeps the bar thick for longer: halfway out, 7.5 has become 5.6, where a
        // straight taper would give 3.75. At t = 1 it is 0, so both rims end in the same point.
        float half = rootHalfWidth * (1.0f - t * t);
        outer.push_back(centre + (radius + half) * direction);
        inner.push_back(centre + (radius - half) * direction);
    }
    std::vector<vec2> outline(outer);
    outline.insert(outline.end(), inner.rbegin(), inner.rend());
    return outline;
}

ShapeSprite Pickaxe() {
    // A miner's pick, leaning like the axe: two pointed arms bent down from a socket on the shaft.
    vec2 pivot(50, 50);
    vec2 centre(50, 86);
    float radius = 60.0f;
    std::vector<vec2> left = PickArm(centre, radius, 52.0f, -1.0f, 7.5f);
    std::vector<vec2> right = PickArm(centre, radius, 52.0f, 1.0f, 7.5f);
    Sdf head = [left, right](vec2 p) { return std::min(Polygon(p, left), Polygon(p, right)); };
    return Icon({
        {Rotated(
             [](vec2 p) {
                 return Segment(p, {50, 30}, {50, 95}, 5);
             },
             pivot, 35),
         kShade},
        {Rotated(head, pivot, 35)},
        {Rotated(
            [](vec2 p) {
                // Hides the seam between the arms. They meet at x = 50 from y 18.5 to 33.5, where
                // the distance is 0 and coverage only a half; this socket spans y 18 to 36.
                return Box(p, {50, 27}, {7, 9}, 2);
            },
            pivot, 35)},
    });
}

ShapeSprite Oar() {
    vec2 c(50, 50);
    return Icon({
        {Rotated(
             [](vec2 p) {
                 return Segment(p, {50, 40}, {50, 88}, 4);
             },
             c, 35),
         kShade},
        {Rotated(
             [](vec2 p) {
                 return Segment(p, {44, 92}, {56, 92}, 4);
             },
             c, 35),
         kShade},
        {Rotated(
            [](vec2 p) {
                // Painted last to cover the shaft's top, which starts inside the blade.
                return Box(p, {50, 28}, {11, 22}, 10);
            },
            c, 35)},
    });
}

ShapeSprite Upgrade() {
    return Icon({{[](vec2 p) {
        return Polygon(p, {{50, 12}, {85, 46}, {64, 46}, {64, 87}, {36, 87}, {36, 46}, {15, 46}}) - 2.5f;
    }}});
}

ShapeSprite Check() {
    return Icon({{[](vec2 p) {
        return std::min(Segment(p, {20, 52}, {40, 72}, 9), Segment(p, {40, 72}, {80, 28}, 9));
    }}});
}

ShapeSprite Coin() {
    vec2 c(50, 50);
    std::vector<vec2> star;
    // Ten points, 36 degrees apart, alternate between tip and notch to make five tips. The star
    // reaches 17 up but only 17 * cos 36 = 13.8 down, so it is moved down by 1 to look centred.
    for (int k = 0; k < 10; ++k)
        star.push_back(c + vec2(0, 1) +
                       (k % 2 == 0 ? 17.0f : 7.5f) * ClockDirection(static_cast<float>(k) * 36.0f));
    // The outline is thinner than Icon's default because the coin nearly fills the grid: 46 + 2 +
    // 1.64 of soft edge stays within 50, while 3.5 would be clipped at the picture's sides.
    return Icon(
        {
            {[c](vec2 p) { return Circle(p, c, 46); }, kShade},
            {[c](vec2 p) { return Circle(p, c, 38); }},
            {[c](vec2 p) { return Ring(p, c, 32, 1.5f); }, 0.82f},
            {[star](vec2 p) { return Polygon(p, star); }, 0.82f},
        },
        2.0f, 0.35f);
}

// Primitives are drawn one pixel to one design unit.
ShapeSprite Primitive(int pixels, const Sdf& shape) {
    Painter painter(pixels, static_cast<float>(pixels));
    painter.Fill(shape, 1.0f);
    return {painter.Take(1.0f), {}};
}

ShapeSprite RoundedRect() {
    // Radius 36 with a soft edge; the 38-pixel borders hold the whole curve.
    ShapeSprite sprite = Primitive(80, [](vec2 p) { return Box(p, {40, 40}, {39, 39}, 36); });
    // The box spans 1 to 79 and its curve ends 1 + 36 = 37 pixels in. Borders of 38 leave 80 - 76
    // = 4 pixels to stretch.
    sprite.style.border = glm::vec4(38.0f);
    return sprite;
}

// The outline of a rounded rectangle, with the same corners as RoundedRect: a frame drawn
// around a button to mark it as the selected one.
ShapeSprite RoundedFrame() {
    ShapeSprite sprite = Primitive(80, [](vec2 p) {
        // A band 8 pixels wide: its outer rim has half size 35 + 4 = 39 and corner radius 32 + 4 =
        // 36, as RoundedRect has.
        return std::abs(Box(p, {40, 40}, {35, 35}, 32)) - 4.0f;
    });
    sprite.style.border = glm::vec4(38.0f);
    return sprite;
}

ShapeSprite Bar() {
    ShapeSprite sprite = Primitive(64, [](vec2 p) { return Circle(p, {32, 32}, 31.5f); });
    // Half of 64 on each side, so the picture is four quarter circles with no middle pixels.
    sprite.style.border = glm::vec4(32.0f);
    sprite.style.capsule = true;
    return sprite;
}

ShapeSprite SolidRect() {
    return {Bitmap(8, 8, {255, 255, 255, 255}), {}};
}

struct Entry {
    const char* name;
    ShapeSprite (*draw)();
};

// A new entry here reaches Names and Draw, and through them the atlas. `draw` is a plain function
// pointer, so a lambda in the table cannot capture anything.
const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        {"shape:rect", SolidRect},
        {"shape:roundedRect", RoundedRect},
        {"shape:frame", RoundedFrame},
        {"shape:circle", [] { return Primitive(128, [](vec2 p) {
                                  return Circle(p, {64, 64}, 62.5f);
                              }); }},
        {"shape:ring", [] { return Primitive(128, [](vec2 p) {
                                return Ring(p, {64, 64}, 55.5f, 7);
                            }); }},
        {"shape:bar", Bar},
        {"shape:check", Check},
        {"shape:coin", Coin},
        {"icon:haptic_on", [] { return Icon(PhoneLayers(true)); }},
        {"icon:haptic_off", [] { return Icon(Struck(PhoneLayers(true))); }},
        {"icon:sound_on", [] { return Icon(SpeakerLayers()); }},
        {"icon:sound_off", [] { return Icon(Struck(SpeakerLayers())); }},
        {"icon:music_on", [] { return Icon(NoteLayers()); }},
        {"icon:music_off", [] { return Icon(Struck(NoteLayers())); }},
        {"icon:settings", Gear},
        {"icon:restart", RestartArrow},
        {"icon:upgrade", Upgrade},
        {"icon:shoes", Shoe},
        {"icon:axe", Axe},
        {"icon:hammer", Hammer},
        {"icon:pickaxe", Pickaxe},
        {"icon:oar", Oar},
    };
    return entries;
}
}  // namespace

const std::vector<std::string>& ShapeSprites::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const Entry& entry : Entries()) list.emplace_back(entry.name);
        return list;
    }();
    return names;
}

// Paints the picture anew on each call, so a caller that needs it again should keep the result.
std::optional<ShapeSprite> ShapeSprites::Draw(std::string_view name) {
    for (const Entry& entry : Entries())
        if (name == entry.name) return entry.draw();
    return std::nullopt;
}
