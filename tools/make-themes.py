#!/usr/bin/env python3
"""Writes the four track themes: their skies and scenery materials (Resources/Themes/) and their
environment templates (Resources/ThemeObjects/1 ... 4), scenery beside the track.

    python3 tools/make-themes.py            (writes what differs from the tables here)
    python3 tools/make-themes.py --check    (fails when a written file is out of date, writes nothing)

The palettes (Resources/Themes/<Theme><n>.json) are the designers' once they exist: this script
writes the first version of a missing one and leaves existing ones alone, since
`sidelane-author theme add|gradient` edits them. The level manager's levelThemePool and the theme
changer's material roles live in Resources/Session/Managers.json.

Lanes lie 4.5 m apart, 3 m wide, from x = -4.5 (the lane left of the player's, who runs at x = 0)
to x = 13.5 (five racers); the track runs along +z from about z = -10. Scenery keeps outside
x = -9 .. 19 except for the low land strips between the lanes, and has no colliders.
"""
import argparse
import json
import math
import os
import random
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

LEFT_EDGE = -9.0     # scenery stays left of this ...
RIGHT_EDGE = 19.0    # ... and right of this
Z_FROM, Z_TO = -40.0, 560.0
LAND_Y = -0.54       # just over the scene's own terrain, under the track's top


def hexc(text, alpha=1.0):
    text = text.lstrip("#")
    return [round(int(text[i:i + 2], 16) / 255.0, 4) for i in (0, 2, 4)] + [alpha]


def lerp(a, b, t):
    return [round(x + (y - x) * t, 4) for x, y in zip(a, b)]


# Themes ----------------------------------------------------------------------------------------
# Each palette: the sky gradient's ends (horizon, overhead), where the fogs take their colours on
# it (percent), and the colours of the other roles.

THEMES = [
    {"name": "Meadow", "exponent": 0.55,
     "land": "#6DBE5E", "accent": "#8A5A34", "extra": "#4FA8D8", "glow": None,
     "palettes": [
         {"low": "#DDF1FF", "high": "#4FA3E8", "fog": 8, "heightFog": 0, "Ground": "#EFC98F",
          "Decor": "#3FA556", "Obstacles": "#8E7CE8", "VehicleBody": "#FF7A3D"},
         {"low": "#FFE8CF", "high": "#6CB6F2", "fog": 6, "heightFog": 0, "Ground": "#F3D6A4",
          "Decor": "#6CC04A", "Obstacles": "#4C9BE8", "VehicleBody": "#FF5E7A"},
     ]},
    {"name": "Desert", "exponent": 0.8,
     "land": "#F2C27A", "accent": "#B8532F", "extra": "#F8DDA8", "glow": None,
     "palettes": [
         {"low": "#FFC98A", "high": "#E5683C", "fog": 15, "heightFog": 5, "Ground": "#D98A5C",
          "Decor": "#4F8F3E", "Obstacles": "#2FA39C", "VehicleBody": "#2F7DE0"},
         {"low": "#FFE6B0", "high": "#EE9A4E", "fog": 12, "heightFog": 5, "Ground": "#C9744E",
          "Decor": "#6FA63A", "Obstacles": "#C84F88", "VehicleBody": "#5050E0"},
     ]},
    {"name": "Snow", "exponent": 0.45,
     "land": "#F2F7FC", "accent": "#9FD2EE", "extra": "#6E7F91", "glow": None,
     "palettes": [
         {"low": "#EAF5FF", "high": "#86B1DE", "fog": 10, "heightFog": 0, "Ground": "#9DC4E2",
          "Decor": "#23624F", "Obstacles": "#E0505A", "VehicleBody": "#F2A23A"},
         {"low": "#F7DCEA", "high": "#7A88CE", "fog": 8, "heightFog": 0, "Ground": "#B5C3EA",
          "Decor": "#2E5470", "Obstacles": "#F07C3C", "VehicleBody": "#2FBF86"},
     ]},
    {"name": "NightCity", "exponent": 0.7,
     "land": "#3B3552", "accent": "#2A2640", "extra": "#59C7E8", "glow": "#FFD36B",
     "palettes": [
         {"low": "#FF9A78", "high": "#2A2363", "fog": 18, "heightFog": 35, "Ground": "#A7A2CC",
          "Decor": "#5B4F91", "Obstacles": "#FFC247", "VehicleBody": "#3DE0C8"},
         {"low": "#4F5EAE", "high": "#0D0F2E", "fog": 20, "heightFog": 10, "Ground": "#8A93C6",
          "Decor": "#3A3D74", "Obstacles": "#FF6FA8", "VehicleBody": "#FFD23D"},
     ]},
]


def material(colour, glossiness=0.15, specular=0.05, emission=None, alpha=None):
    colors = {"_Color": hexc(colour, 1.0 if alpha is None else alpha), "_SpecColor": [1, 1, 1, specular]}
    if emission:
        colors["_EmissionColor"] = hexc(emission)
    m = {"shader": "Lit", "colors": colors, "floats": {"_Glossiness": glossiness}}
    if alpha is not None:
        m["blend"] = "alpha"
    return m


def sky(theme, palette):
    return {"shader": "Sky", "colors": {"_Color": [1, 1, 1, 1], "_ColorLow": hexc(palette["low"]),
                                        "_ColorHigh": hexc(palette["high"])},
            "floats": {"_Exponent": theme["exponent"]}}


def palette_asset(palette):
    """A palette as the authoring operations leave it: the gradient's ends give the sky roles and
    the height fog, the staged entries the rest (AddFromList)."""
    low, high = hexc(palette["low"]), hexc(palette["high"])
    fog = lerp(low, high, palette["fog"] / 100.0)
    height_fog = lerp(low, high, palette["heightFog"] / 100.0)
    colours = {"S_RendererFog": fog, "SkyBoxLow": low, "SkyBoxHigh": high}
    for role in ("Ground", "Decor", "Obstacles", "VehicleBody"):
        colours[role] = hexc(palette[role])
    colours["GroundHeightFog"] = height_fog
    return {
        "type": "ThemeScriptable",
        "newGroupColors": colours,
        "colorsToAddGroupColors": [],
        "skyBoxGradient": {"colorKeys": [{"color": low, "time": 0.0}, {"color": high, "time": 1.0}],
                           "alphaKeys": [{"alpha": 1.0, "time": 0.0}, {"alpha": 1.0, "time": 1.0}]},
        "gradientZeroColor": low,
        "gradientOneColor": high,
        "fogColor": fog,
        "fogColorPercentageOnGradient": palette["fog"],
        "groundHeightFogColor": height_fog,
        "groundHeightFogColorPercentageOnGradient": palette["heightFog"],
        "zeroKey": {"color": low, "time": 0.0},
        "oneKey": {"color": high, "time": 1.0},
        "alphaZero": {"alpha": 1.0, "time": 0.0},
        "alphaOne": {"alpha": 1.0, "time": 1.0},
    }


# Scenery ---------------------------------------------------------------------------------------

def piece(name, shape, material_path, scale, position, rotation=None):
    o = {"name": name, "position": [round(v, 3) for v in position]}
    if rotation is not None:
        o["rotation"] = [round(v, 2) for v in rotation]
    o["scale"] = [round(v, 3) for v in scale]
    o["components"] = [{"type": "MeshRenderer", "fields": {"mesh": shape, "material": material_path}}]
    return o


def group(name, children, position=None):
    o = {"name": name}
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    o["children"] = children
    return o


def land(n):
    """The ground around the track, over the scene's own terrain and under the lanes' tops
    (planes are 10 x 10)."""
    length = Z_TO - Z_FROM
    return group("Land", [piece("Land", "plane", f"Themes/Land{n}", (60.0, 1, length / 10.0),
                                (5.0, LAND_Y, (Z_FROM + Z_TO) / 2))])


def side_positions(rng, step, near, far, jitter=0.4):
    """Positions along both sides: x from `near` to `far` metres outside the track's edges."""
    z = Z_FROM + rng.uniform(0, step)
    while z < Z_TO:
        for side in (-1, 1):
            offset = rng.uniform(near, far)
            x = LEFT_EDGE - offset if side < 0 else RIGHT_EDGE + offset
            yield x, z + rng.uniform(-jitter, jitter) * step, side
        z += step


def meadow(rng):
    items = []
    for i, (x, z, _) in enumerate(side_positions(rng, 9.0, 2.0, 26.0)):
        kind = rng.random()
        if kind < 0.55:
            h = rng.uniform(2.2, 3.6)
            r = rng.uniform(1.6, 2.6)
            items.append(group(f"Tree{i}", [
                piece("Trunk", "cylinder", "Themes/Accent1", (0.45, h / 2, 0.45), (0, h / 2 - 0.5, 0)),
                piece("Crown", "sphere", "Materials/Decor", (r, r * 0.9, r), (0, h + r * 0.25 - 0.5, 0)),
            ], (x, 0, z)))
        elif kind < 0.85:
            s = rng.uniform(1.0, 1.8)
            items.append(piece(f"Bush{i}", "sphere", "Materials/Decor", (s * 1.3, s, s * 1.3), (x, LAND_Y + s * 0.35, z)))
        else:
            items.append(piece(f"Pond{i}", "cylinder", "Themes/Extra1", (rng.uniform(5, 9), 0.02, rng.uniform(4, 7)),
                               (x - 4 if x < 0 else x + 4, LAND_Y + 0.03, z)))
    # Rolling hills far out.
    for i, z in enumerate(range(int(Z_FROM), int(Z_TO), 45)):
        for side in (-1, 1):
            w = rng.uniform(30, 50)
            x = (LEFT_EDGE - 45 - w / 3) if side < 0 else (RIGHT_EDGE + 45 + w / 3)
            items.append(piece(f"Hill{i}{'L' if side < 0 else 'R'}", "sphere", "Themes/Land1Dark",
                               (w, rng.uniform(10, 18), w * 0.8), (x, LAND_Y, z + rng.uniform(-10, 10))))
    return items


def desert(rng):
    items = []
    for i, (x, z, _) in enumerate(side_positions(rng, 10.0, 2.0, 24.0)):
        kind = rng.random()
        if kind < 0.5:
            h = rng.uniform(2.0, 3.4)
            arms = [piece("Stem", "capsule", "Materials/Decor", (0.6, h / 2, 0.6), (0, h / 2 - 0.5, 0))]
            if rng.random() < 0.7:
                arms.append(piece("ArmL", "capsule", "Materials/Decor", (0.4, 0.5, 0.4), (-0.55, h * 0.55, 0)))
            if rng.random() < 0.7:
                arms.append(piece("ArmR", "capsule", "Materials/Decor", (0.4, 0.6, 0.4), (0.55, h * 0.45, 0)))
            items.append(group(f"Cactus{i}", arms, (x, 0, z)))
        elif kind < 0.8:
            s = rng.uniform(0.8, 2.0)
            items.append(piece(f"Rock{i}", "sphere", "Themes/Accent2", (s * 1.4, s * 0.8, s), (x, LAND_Y + s * 0.2, z),
                               (0, rng.uniform(0, 180), 0)))
        else:
            s = rng.uniform(4, 8)
            items.append(piece(f"Dune{i}", "sphere", "Themes/Extra2", (s * 2.2, s * 0.5, s * 1.5),
                               (x - 1.1 * s if x < 0 else x + 1.1 * s, LAND_Y, z)))
    # Flat-topped mesas on the horizon.
    for i, z in enumerate(range(int(Z_FROM), int(Z_TO), 60)):
        for side in (-1, 1):
            w = rng.uniform(18, 34)
            h = rng.uniform(10, 22)
            x = (LEFT_EDGE - 40 - w / 2) if side < 0 else (RIGHT_EDGE + 40 + w / 2)
            zz = z + rng.uniform(-12, 12)
            tag = 'L' if side < 0 else 'R'
            items.append(group(f"Mesa{i}{tag}", [
                piece("Body", "cylinder", "Themes/Accent2", (w, h / 2, w * 0.7), (0, h / 2, 0)),
                piece("Cap", "cylinder", "Themes/Extra2", (w * 1.05, 0.6, w * 0.74), (0, h, 0)),
            ], (x, LAND_Y, zz)))
    return items


def snow(rng):
    items = []
    for i, (x, z, _) in enumerate(side_positions(rng, 10.0, 2.0, 26.0)):
        kind = rng.random()
        if kind < 0.6:
            h = rng.uniform(3.0, 5.5)
            tiers = [piece("Trunk", "cylinder", "Themes/Accent1", (0.35, 0.5, 0.35), (0, 0, 0))]
            for t in range(2):
                w = (1 - t * 0.4) * h * 0.6
                tiers.append(piece(f"Tier{t}", "sphere", "Materials/Decor", (w, h * 0.5, w),
                                   (0, 0.8 + t * h * 0.38, 0)))
            tiers.append(piece("Snowcap", "sphere", "Themes/Land3", (h * 0.2, h * 0.16, h * 0.2), (0, 0.8 + 0.62 * h, 0)))
            items.append(group(f"Pine{i}", tiers, (x, 0, z)))
        elif kind < 0.85:
            s = rng.uniform(0.8, 1.8)
            items.append(piece(f"Ice{i}", "box", "Themes/Accent3", (s, s * 1.6, s), (x, LAND_Y + s * 0.6, z),
                               (rng.uniform(-15, 15), rng.uniform(0, 90), rng.uniform(-15, 15))))
        else:
            s = rng.uniform(1.2, 2.2)
            items.append(group(f"Snowman{i}", [
                piece("Base", "sphere", "Themes/Land3", (s, s, s), (0, LAND_Y + s * 0.45, 0)),
                piece("Head", "sphere", "Themes/Land3", (s * 0.65, s * 0.65, s * 0.65), (0, LAND_Y + s * 1.15, 0)),
                piece("Nose", "cylinder", "Materials/Obstacle", (0.12, 0.2, 0.12), (0, LAND_Y + s * 1.15, -s * 0.35),
                      (90, 0, 0)),
            ], (x, 0, z)))
    # Mountains with snow tops.
    for i, z in enumerate(range(int(Z_FROM), int(Z_TO), 55)):
        for side in (-1, 1):
            w = rng.uniform(35, 55)
            h = rng.uniform(28, 45)
            x = (LEFT_EDGE - 50 - w / 3) if side < 0 else (RIGHT_EDGE + 50 + w / 3)
            tag = 'L' if side < 0 else 'R'
            items.append(group(f"Mountain{i}{tag}", [
                piece("Rock", "sphere", "Themes/Extra3", (w, h, w * 0.8), (0, 0, 0)),
                piece("Top", "sphere", "Themes/Land3", (w * 0.45, h * 0.35, w * 0.36), (0, h * 0.36, 0)),
            ], (x, LAND_Y, z + rng.uniform(-10, 10))))
    return items


def night_city(rng):
    items = []
    # Street lamps along both edges, then blocks of houses and towers behind them.
    for i, z in enumerate(range(int(Z_FROM), int(Z_TO), 20)):
        for side, x in ((-1, LEFT_EDGE - 1.0), (1, RIGHT_EDGE + 1.0)):
            tag = 'L' if side < 0 else 'R'
            items.append(group(f"Lamp{i}{tag}", [
                piece("Pole", "cylinder", "Themes/Accent4", (0.15, 1.6, 0.15), (0, 1.1, 0)),
                piece("Light", "sphere", "Themes/Glow4", (0.55, 0.55, 0.55), (0, 2.85, 0)),
            ], (x, 0, float(z))))
    for i, (x, z, side) in enumerate(side_positions(rng, 11.0, 5.0, 20.0, jitter=0.2)):
        w = rng.uniform(4, 8)
        h = rng.uniform(5, 22)
        d = rng.uniform(4, 8)
        x = x - w / 2 if side < 0 else x + w / 2
        parts = [piece("Block", "box", "Materials/Decor", (w, h, d), (0, h / 2, 0))]
        face = w / 2 + 0.03 if side < 0 else -w / 2 - 0.03
        for row in range(min(3, int(h // 3.2))):
            parts.append(piece(f"Windows{row}", "box", "Themes/Glow4", (0.05, 0.7, d * 0.7), (face, 1.6 + row * 3.2, 0)))
        parts.append(piece("Roof", "box", "Themes/Accent4", (w * 1.04, 0.4, d * 1.04), (0, h + 0.2, 0)))
        items.append(group(f"House{i}", parts, (x, LAND_Y, z)))
    for i, z in enumerate(range(int(Z_FROM), int(Z_TO), 30)):
        for side in (-1, 1):
            w = rng.uniform(10, 18)
            h = rng.uniform(30, 60)
            x = (LEFT_EDGE - 45 - w) if side < 0 else (RIGHT_EDGE + 45 + w)
            tag = 'L' if side < 0 else 'R'
            items.append(group(f"Tower{i}{tag}", [
                piece("Body", "box", "Themes/Accent4", (w, h, w), (0, h / 2, 0)),
                piece("Beacon", "sphere", "Themes/Extra4", (1.5, 1.5, 1.5), (0, h + 0.75, 0)),
            ], (x, LAND_Y, z + rng.uniform(-8, 8))))
    return items


SCENERY = [meadow, desert, snow, night_city]


def environment(n, theme):
    rng = random.Random(1000 + n)
    return {"name": f"Theme{n}{theme['name']}",
            "children": [land(n), group("Scenery", SCENERY[n - 1](rng))]}


def materials(n, theme):
    mats = {f"Land{n}": material(theme["land"], 0.1, 0.0),
            f"Accent{n}": material(theme["accent"], 0.2, 0.05),
            f"Extra{n}": material(theme["extra"], 0.6 if n == 1 else 0.2, 0.5 if n == 1 else 0.05)}
    if n == 1:
        dark = [round(c * 0.8, 4) for c in hexc(theme["land"])[:3]]
        mats["Land1Dark"] = material("#%02X%02X%02X" % tuple(int(c * 255) for c in dark), 0.1, 0.0)
    if n == 4:
        mats["Extra4"] = material(theme["extra"], 0.2, 0.05, emission=theme["extra"])
    if theme["glow"]:
        mats[f"Glow{n}"] = material(theme["glow"], 0.2, 0.0, emission=theme["glow"])
    return mats


# Writing ---------------------------------------------------------------------------------------

def dumps(value, indent=0):
    """JSON with short lists of numbers on one line, everything else indented by two."""
    pad = "  " * indent
    inner = "  " * (indent + 1)
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = [f"{inner}{json.dumps(k, ensure_ascii=False)}: {dumps(v, indent + 1)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if not value:
            return "[]"
        if all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in value):
            return "[" + ", ".join(json.dumps(v) for v in value) + "]"
        items = [inner + dumps(v, indent + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(value, ensure_ascii=False)


class Writer:
    def __init__(self, check):
        self.check = check
        self.stale = []

    def write(self, relative, data, keep_existing=False):
        path = os.path.join(ROOT, relative)
        text = dumps(data) + "\n"
        old = None
        if os.path.exists(path):
            if keep_existing:
                return
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old == text:
            return
        if self.check:
            self.stale.append(relative + (" (missing)" if old is None else ""))
            return
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, path)


def palette_names(theme):
    return [f"Themes/{theme['name']}{k + 1}" for k in range(len(theme["palettes"]))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="report files that differ from the tables, write nothing")
    args = parser.parse_args()
    w = Writer(args.check)
    for n, theme in enumerate(THEMES, start=1):
        w.write(f"Resources/Themes/Sky{n}.json", sky(theme, theme["palettes"][0]))
        for name, mat in materials(n, theme).items():
            w.write(f"Resources/Themes/{name}.json", mat)
        for path, palette in zip(palette_names(theme), theme["palettes"]):
            w.write(f"Resources/{path}.json", palette_asset(palette), keep_existing=True)
        w.write(f"Resources/ThemeObjects/{n}.json", environment(n, theme))
    if args.check:
        if w.stale:
            print("make-themes: out of date:\n  " + "\n  ".join(w.stale))
            return 1
        print("make-themes: every file is up to date")
    return 0


if __name__ == "__main__":
    sys.exit(main())
