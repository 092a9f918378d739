#!/usr/bin/env python3
"""Writes Resources/UI/Hud.json, the game's HUD, laid out on the 1080 x 1920 canvas (y down).

Hud.json is made by this script: change the layout here and run it again
(python3 tools/make-hud.py [OUTPUT]); python3 tools/make-hud.py --check [FILE] fails when the
file differs from the layout here, and writes nothing. The ids that the UI manager, the progress
bar, the win reveal and the tool buttons refer to are kept here by name.
"""
import argparse
import json
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "UI", "Hud.json")

# Palette: navy plates and panels, gold for coins, levels and the place, orange for the main action.
WHITE = [1, 1, 1, 1]
NAVY_TEXT = [0.1, 0.13, 0.3, 1]
PLATE = [0.1, 0.14, 0.34, 0.85]          # round icon buttons
PANEL = [0.06, 0.08, 0.2, 0.45]          # translucent strips over the scene
PLATE_SIZE = 150
ICON_SIZE = 118
GOLD = [1.0, 0.8, 0.18, 1]
GOLD_DARK = [0.86, 0.55, 0.08, 1]
ACTION_FACE = [1.0, 0.58, 0.13, 1]     # main buttons: warm orange, clear of grass and sky
ACTION_LIP = [0.8, 0.34, 0.05, 1]
BLUE_FACE = [0.25, 0.55, 0.97, 1]
BLUE_LIP = [0.13, 0.3, 0.66, 1]
CORAL = [1.0, 0.42, 0.38, 1]
CHECK_GREEN = [0.3, 0.8, 0.35, 1]


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), anchor_max=None, pivot=(0.5, 0.5)):
    amin = list(anchor)
    amax = list(anchor_max) if anchor_max is not None else list(anchor)
    return {"type": "RectElement", "fields": {"anchorMin": amin, "anchorMax": amax, "anchoredPosition": list(pos),
                                               "sizeDelta": list(size), "pivot": list(pivot)}}


def stretch(inset=(0, 0, 0, 0)):
    """Covers the parent; inset = left, top, right, bottom in canvas units."""
    l, t, r, b = inset
    return rect((0, 0), ((l - r) / 2, (t - b) / 2), (-(l + r), -(t + b)), anchor_max=(1, 1))


def img(sprite, color=WHITE, **extra):
    fields = {"sprite": sprite, "color": list(color)}
    fields.update(extra)
    return {"type": "Image", "fields": fields}


def text(value, size, color=WHITE, align="Center", bold=True):
    return {"type": "Text", "fields": {"text": value, "fontSize": size, "color": list(color), "alignment": align, "bold": bold}}


def group(alpha=1.0, **extra):
    fields = {"alpha": alpha}
    fields.update(extra)
    return {"type": "CanvasGroup", "fields": fields}


def call(target, component, method, args=None):
    c = {"target": {"ref": target}, "component": component, "method": method}
    if args is not None:
        c["args"] = args
    return c


def button(*calls, keys=None):
    """keys: keyboard shortcuts (desktop) that click the button while it is shown."""
    fields = {"onClick": list(calls)}
    if keys:
        fields["keys"] = list(keys)
    return {"type": "Button", "fields": fields}


def obj(name, comps=(), children=(), id=None, active=True, scale=None, rotation=None):
    o = {"name": name}
    if id:
        o["id"] = id
    if not active:
        o["active"] = False
    if rotation is not None:
        o["rotation"] = list(rotation)
    if scale is not None:
        o["scale"] = list(scale)
    o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def label(name, value, size, color=WHITE, inset=(0, 0, 0, 0), id=None):
    return obj(name, [stretch(inset), text(value, size, color)], id=id)


def chunky_button(name, rect_comp, calls, caption, face=ACTION_FACE, lip=ACTION_LIP, font=66, id=None, icon=None, active=True,
                  keys=None):
    """A big rounded button with a darker lip under its face, so that it reads as pressable."""
    face_children = []
    if icon:
        face_children.append(obj(name + "Icon", [rect((0, 0.5), (84, 0), (96, 96)), img(icon)]))
        face_children.append(label(name + "Label", caption, font, inset=(120, 0, 40, 0)))
    else:
        face_children.append(label(name + "Label", caption, font))
    return obj(name, [rect_comp, img("shape:roundedRect", lip), button(*calls, keys=keys)],
               [obj(name + "Face", [stretch((0, 0, 0, 18)), img("shape:roundedRect", face)], face_children)],
               id=id, active=active)


def toggle_button(name, offset, icon, calls=(), id=None):
    """A round plate with a white pictogram whose Image the UI manager switches: the icon Image is the
    one on the button object, so the plate is its parent and lets taps through to it."""
    return obj(name + "Plate", [rect(pos=offset, size=(PLATE_SIZE, PLATE_SIZE)), img("shape:circle", PLATE, raycastTarget=False)],
               [obj(name, [rect(size=(ICON_SIZE, ICON_SIZE)), img(icon), button(*calls)], id=id)])


def plate_button(name, rect_comp, icon, calls, id=None):
    """A round plate that is itself the button, the pictogram on it."""
    return obj(name, [rect_comp, img("shape:circle", PLATE), button(*calls)],
               [obj(name + "Icon", [rect(size=(ICON_SIZE, ICON_SIZE)), img(icon)])], id=id)


def clip(duration, tracks, loop=False):
    return {"duration": duration, "loop": loop, "relative": False, "tracks": tracks}


def scale_track(path, keys):
    unique = [k for i, k in enumerate(keys) if i == 0 or k[0] > keys[i - 1][0]]
    return {"path": path, "property": "localScale", "interpolation": "linear",
            "keys": [[t, [s, s, 1]] for t, s in unique]}


# ---------------------------------------------------------------------------------------------
# Top bar pieces shared by every state

def coin_pill(name, id, text_name, text_id):
    return obj(name, [rect((0, 0), (220, 100), (340, 104)), img("shape:bar", [0.05, 0.07, 0.18, 0.55])], [
        obj("CoinIcon", [rect((0, 0.5), (52, 0), (92, 92)), img("shape:coin", GOLD)]),
        obj(text_name, [rect((0, 0.5), (212, 0), (230, 96)), text("0", 62)], id=text_id),
    ], id=id)


# ---------------------------------------------------------------------------------------------
# Before the race

SLOT_X = [-260, -130, 0, 130, 260]


def level_cycle():
    children = [
        obj("CyclePanel", [stretch(), img("shape:bar", PANEL, raycastTarget=False)]),
        obj("CycleTrack", [rect(pos=(0, 0), size=(520, 18)), img("shape:bar", [0.03, 0.04, 0.14, 0.85])]),
        obj("LevelFill", [rect(pos=(0, 0), size=(520, 18)),
                          img("shape:bar", GOLD, fillAmount=0, fillMethod="Horizontal")], id="levelFill"),
    ]
    for i, x in enumerate(SLOT_X[:4]):
        children.append(obj("Slot%d" % i, [rect(pos=(x, 0), size=(64, 64)), img("shape:circle", [0.93, 0.95, 1, 1])]))
    # The fifth level of every cycle is the bonus level: its slot is a coin.
    children.append(obj("BonusSlot", [rect(pos=(SLOT_X[4], 0), size=(92, 92)), img("shape:coin", GOLD)]))
    for i, x in enumerate(SLOT_X[:4]):
        children.append(obj("Check%d" % i, [rect(pos=(x, 0), size=(64, 64)), img("shape:circle", CHECK_GREEN)],
                            [obj("Tick", [rect(size=(44, 44)), img("shape:check")])], id="check%d" % i, active=False))
    for i, x in enumerate(SLOT_X):
        children.append(obj("Current%d" % i, [rect(pos=(x, 0), size=(96 if i < 4 else 118,) * 2), img("shape:ring", GOLD)],
                            [obj("Dot", [rect(size=(34, 34)), img("shape:circle", GOLD)])] if i < 4 else [],
                            id="current%d" % i, active=False))
    return obj("LevelCycle", [rect((0.5, 0), (0, 600), (660, 124))], children)


def settings_drop_down():
    # Closed, the toggles sit transparent under the gear, whose plate is larger than any of their
    # buttons and is drawn last, so it takes every tap there; open, music and effects slide out below
    # it, and the haptics toggle rides a second drop-down inside the effects toggle, so that all
    # three come and go with one tap. The small offsets inside the groups even out the drop-down's
    # steps (178 and 329) to 170 apart.
    def toggle_group(name, id, children):
        return obj(name, [rect(size=(PLATE_SIZE, PLATE_SIZE)), group(0)], children, id=id)

    haptic_drop = obj("HapticDropDown", [rect(pos=(0, 3), size=(PLATE_SIZE, PLATE_SIZE)),
                                         {"type": "SettingDropDown", "fields": {"_up": {"ref": "hapticToggle"},
                                                                                "_down": {"ref": "hapticSpare"}}}], [
        toggle_group("HapticToggle", "hapticToggle", [
            toggle_button("HapticButton", (0, 0), "icon:haptic_on", [call("managers", "GameManager", "ToggleHaptic")],
                          id="hapticButton"),
        ]),
        toggle_group("HapticSpare", "hapticSpare", []),
    ], id="hapticDropDown")
    return obj("Settings", [rect((1, 0), (-106, 104), (PLATE_SIZE, PLATE_SIZE)),
                            {"type": "SettingDropDown", "fields": {"_up": {"ref": "musicToggle"}, "_down": {"ref": "sfxToggle"}}}], [
        toggle_group("MusicToggle", "musicToggle", [
            toggle_button("MusicButton", (0, -8), "icon:music_on", id="musicButton"),
        ]),
        toggle_group("EffectsToggle", "sfxToggle", [
            toggle_button("SfxButton", (0, 11), "icon:sound_on", id="sfxButton"),
            haptic_drop,
        ]),
        plate_button("SettingsButton", rect(size=(PLATE_SIZE, PLATE_SIZE)), "icon:settings",
                     [call("settings", "SettingDropDown", "Change"), call("hapticDropDown", "SettingDropDown", "Change")],
                     id="settingsButton"),
    ], id="settings")


def bonus_label(name, rect_comp, font, id):
    """A gold ribbon saying BONUS; the UI manager shows it only while a bonus level is played."""
    return obj(name, [rect_comp, img("shape:bar", GOLD_DARK)], [
        obj(name + "Face", [stretch((0, 0, 0, 8)), img("shape:bar", GOLD)], [
            obj(name + "Text", [stretch((0, 0, 0, 4)), text("BONUS", font, NAVY_TEXT)]),
        ]),
    ], id=id, active=False)


def before_game():
    breathe = clip(1.4, [scale_track("StartButton", [(0, 1.0), (0.7, 1.05), (1.4, 1.0)])], loop=True)
    return obj("BeforeGame", [stretch(), {"type": "Animator", "fields": {
        "states": [{"name": "Breathe", "clip": breathe}], "defaultState": "Breathe"}}], [
        obj("LevelText", [rect((0.5, 0), (0, 430), (900, 170)), text("LEVEL 1", 120)], id="levelText"),
        bonus_label("BonusLabel", rect((0.5, 0), (0, 290), (420, 110)), 76, "bonusLabel"),
        level_cycle(),
        settings_drop_down(),
        obj("UpgradeButton", [rect((0, 1), (130, -650), (150, 150)), img("shape:roundedRect", BLUE_LIP),
                              button(call("canvas", "UIManager", "toggleToolMenu"))], [
            obj("UpgradeFace", [stretch((0, 0, 0, 14)), img("shape:roundedRect", BLUE_FACE)], [
                obj("UpgradeIcon", [rect(size=(100, 100)), img("icon:upgrade")]),
            ]),
            obj("UpgradeLabel", [rect((0.5, 1), (0, 40), (240, 60)), text("TOOLS", 42)]),
        ], id="upgradeButton", active=False),
        chunky_button("StartButton", rect((0.5, 1), (0, -380), (660, 184)),
                      [call("managers", "GameManager", "BeforeGameStartButton"),
                       call("countdown", "Animator", "Play", ["Count"])],
                      "TAP TO START", font=68, id="startButton", keys=["space"]),
    ], id="beforeGame", active=False)


# ---------------------------------------------------------------------------------------------
# During the race

TOOLS = ["icon:shoes", "icon:axe", "icon:hammer", "icon:pickaxe", "icon:oar"]
TOOL_X = [-392, -196, 0, 196, 392]


def tool_looks(i):
    """The held tool's button stands out: a gold ring and glow round it, a shine along its top and a
    gold pip over it; the other buttons of the row sit under a navy shade. The switch controller
    shows one or the other by the tool the player holds."""
    selected = obj("Selected", [stretch(), group(1, blocksRaycasts=False)], [
        obj("SelectedGlow", [stretch((-26, -26, -26, -26)), img("shape:frame", [1, 0.86, 0.3, 0.45], raycastTarget=False)]),
        obj("SelectedRing", [stretch((-14, -14, -14, -14)), img("shape:frame", GOLD, raycastTarget=False)]),
        obj("SelectedRingInner", [stretch((-8, -8, -8, -8)), img("shape:frame", [1, 0.95, 0.7, 1], raycastTarget=False)]),
        obj("SelectedShine", [stretch((14, 8, 14, 122)), img("shape:bar", [1, 1, 1, 0.3], raycastTarget=False)]),
        obj("SelectedPip", [rect((0.5, 0), (0, -40), (44, 44)), img("shape:circle", GOLD, raycastTarget=False)]),
    ], id="toolSelected%d" % i, active=False)
    dimmed = obj("Dimmed", [stretch(), img("shape:roundedRect", [0.04, 0.06, 0.16, 0.42], raycastTarget=False)],
                 id="toolDimmed%d" % i, active=False)
    return [selected, dimmed]


def tool_row():
    # Keys 1-5 press the buttons in the order they are shown (the level fills them from the left).
    buttons = []
    for i, (x, icon) in enumerate(zip(TOOL_X, TOOLS)):
        buttons.append(obj("ToolButton%d" % i, [rect(pos=(x, 0), size=(176, 176)), img("shape:roundedRect", BLUE_LIP),
                                                 button(call("canvas", "SwitchToolController", "SwitchButtonClickedAt", [i]),
                                                        keys=[str(i + 1)]),
                                                 {"type": "ButtonBump"}], [
            obj("Face", [stretch((0, 0, 0, 16)), img("shape:roundedRect", BLUE_FACE)], [
                obj("ToolIcon", [rect(size=(132, 132)), img(icon)], id="toolIcon%d" % i),
            ]),
        ] + tool_looks(i), id="toolButton%d" % i))
    return obj("ToolButtons", [rect((0.5, 1), (0, -170), (980, 176))], buttons, id="toolRow")


def tool_controller():
    # On the always-active canvas, where the tool boxes and the button pulse find it even while the
    # race panel is hidden.
    holders = [{"buttonTransform": {"ref": "toolButton%d" % i}, "toolindex": i, "img": {"ref": "toolIcon%d" % i},
                "bump": {"ref": "toolButton%d" % i}, "selected": {"ref": "toolSelected%d" % i},
                "dimmed": {"ref": "toolDimmed%d" % i}} for i in range(5)]
    controller = {"type": "SwitchToolController", "fields": {
        "PressedScale": 1, "ButtonHolders": holders, "buttonSprites": TOOLS, "buttonPressedSprites": TOOLS,
        "orderList": [0, 1, 2, 3, 4]}}
    return controller


def landscape_layout():
    # In a landscape window the tool buttons leave the bottom middle, where the racer runs, for a
    # column at the left edge.
    return {"type": "LandscapeLayout", "fields": {
        "canvas": {"ref": "canvas"},
        "landscapeMatchWidthOrHeight": 1,
        "toolRow": {"ref": "toolRow"},
        "toolButtons": [{"ref": "toolButton%d" % i} for i in range(5)],
        "landscapeRowAnchor": [0, 0.55],
        "landscapeRowPosition": [200, 0],
        "landscapeButtonStep": 232,
        "landscapeRowScale": 1.3,
    }}


def race_progress():
    return obj("RaceProgress", [rect((0.5, 0), (0, 250), (860, 110))], [
        obj("RaceBarFrame", [rect(size=(600, 50)), img("shape:bar", [1, 1, 1, 0.92])]),
        obj("RaceBar", [rect(size=(584, 34)), img("shape:bar", [0.08, 0.1, 0.25, 0.85])], [
            obj("RaceFill", [stretch(), img("shape:bar", CHECK_GREEN, fillAmount=0, fillMethod="Horizontal")], id="raceFill"),
            # The marker runs from the start line (left, where the fill begins) to the finish.
            obj("FinishEnd", [rect((1, 0.5), size=(10, 10))], id="finishEnd"),
            obj("StartEnd", [rect((0, 0.5), size=(10, 10))], id="startEnd"),
            obj("PlayerMarker", [rect((0, 0.5), (0, 0), (62, 62)), img("shape:circle", WHITE)], [
                obj("MarkerDot", [rect(size=(40, 40)), img("shape:circle", GOLD)]),
            ], id="barMid"),
        ]),
        obj("CurrentLevelBadge", [rect(pos=(-370, 0), size=(116, 116)), img("shape:circle", GOLD)], [
            obj("CurrentLevel", [stretch(), text("1", 50, NAVY_TEXT)], id="inGameLevelText"),
        ]),
        obj("NextLevelBadge", [rect(pos=(370, 0), size=(116, 116)), img("shape:circle", [0.93, 0.95, 1, 1])], [
            obj("NextLevel", [stretch(), text("2", 50, NAVY_TEXT)], id="inGameNextLevelText"),
        ]),
    ])


def in_game():
    return obj("InGame", [stretch()], [
        race_progress(),
        bonus_label("InGameBonusLabel", rect((0.5, 0), (0, 370), (280, 84)), 56, "inGameBonusLabel"),
        plate_button("RestartButton", rect((1, 0), (-106, 104), (PLATE_SIZE, PLATE_SIZE)), "icon:restart",
                     [call("managers", "GameManager", "WinToBeforeFunction")], id="restartButton"),
        tool_row(),
    ], id="inGameUI", active=False)


def countdown():
    # 3, 2, 1 over the wait between the tap and the start (GameControl.gameStartAfterPress, 2.5 s),
    # then GO! as the racers set off. The start button replays it, as the object only wakes once.
    step = 2.5 / 3
    tracks = []
    for k, name in enumerate(["Three", "Two", "One"]):
        t0 = k * step
        tracks.append(scale_track(name, [(0, 0), (t0, 0), (t0 + 0.001, 1.5), (t0 + 0.18, 1.0),
                                         (t0 + step - 0.12, 1.0), (t0 + step - 0.001, 0), (3.4, 0)]))
    tracks.append(scale_track("Go", [(0, 0), (2.5, 0), (2.501, 0.4), (2.7, 1.15), (2.85, 1.0), (3.3, 1.0), (3.4, 0)]))
    count = clip(3.4, tracks)
    return obj("CountDown", [rect(pos=(0, -120), size=(700, 360)),
                             {"type": "Animator", "fields": {"states": [{"name": "Count", "clip": count}], "defaultState": "Count"}}], [
        obj("Three", [stretch(), text("3", 280)], scale=[0, 0, 1]),
        obj("Two", [stretch(), text("2", 280)], scale=[0, 0, 1]),
        obj("One", [stretch(), text("1", 280)], scale=[0, 0, 1]),
        obj("Go", [stretch(), text("GO!", 240, GOLD)], scale=[0, 0, 1]),
    ], id="countdown", active=False)


# ---------------------------------------------------------------------------------------------
# Results

def card(name, id, title, children, active=True, size=(480, 340)):
    return obj(name, [rect((0.5, 0.5), (0, 0), size), img("shape:roundedRect", [0.17, 0.22, 0.46, 0.95])], [
        obj(name + "Title", [rect((0.5, 0), (0, 58), (440, 70)), text(title, 50, GOLD)]),
    ] + children, id=id, active=active)


def win():
    glow_pulse = clip(2.0, [scale_track("", [(0, 0.94), (1.0, 1.04), (2.0, 0.94)])], loop=True)
    return obj("Win", [stretch()], [
        obj("WinBackground", [stretch(), img("shape:rect", [0.07, 0.09, 0.22, 0.86]), group(0)], id="winBackground"),
        # The flash the UI manager re-activates on a change of panel: a glow behind the place, seen
        # only with the win panel it belongs to. Each showing starts its pulse from the beginning.
        obj("Blink", [rect((0.5, 0.305), (0, 0), (800, 800)),
                      {"type": "Animator", "fields": {"states": [{"name": "Pulse", "clip": glow_pulse}], "defaultState": "Pulse",
                                                      "restartWhenShown": True}}], [
            obj("GlowOuter", [stretch(), img("shape:circle", [1, 0.95, 0.75, 0.07], raycastTarget=False)]),
            obj("GlowMiddle", [rect(size=(630, 630)), img("shape:circle", [1, 0.95, 0.75, 0.09], raycastTarget=False)]),
            obj("GlowInner", [rect(size=(470, 470)), img("shape:circle", [1, 0.95, 0.75, 0.12], raycastTarget=False)]),
        ], id="blink", active=False),
        obj("WinTitle", [rect((0.5, 0.17), (0, 0), (1000, 120)), text("LEVEL COMPLETE!", 92)]),
        obj("Banner", [rect((0.5, 0.305), (0, 0), (600, 210))], [
            obj("RibbonTailLeft", [rect((0, 0.5), (-10, 40), (170, 140)), img("shape:roundedRect", GOLD_DARK)]),
            obj("RibbonTailRight", [rect((1, 0.5), (10, 40), (170, 140)), img("shape:roundedRect", GOLD_DARK)]),
            obj("Ribbon", [stretch(), img("shape:roundedRect", GOLD)]),
            obj("BannerText", [stretch((0, 0, 0, 6)), text("1st", 166)], id="bannerText"),
        ], id="banner"),
        # The unlock progress (a tool picture filled part way) until the seventh win, then a trophy.
        unlock_progress_card(),
        other_pictures_card(),
        obj("Reward", [rect((0.5, 0.69), (0, 0), (520, 210))], [
            obj("RewardCaption", [rect((0.5, 0), (0, 30), (520, 60)), text("REWARD", 46, [0.85, 0.88, 1, 1])]),
            obj("RewardPill", [rect((0.5, 1), (0, -66), (440, 128)), img("shape:bar", [0.03, 0.05, 0.14, 0.7])], [
                obj("RewardCoin", [rect((0, 0.5), (70, 0), (100, 100)), img("shape:coin", GOLD)]),
                obj("RewardText", [rect((0, 0.5), (270, 0), (280, 110)), text("0", 82, GOLD)], id="rewardText"),
            ]),
        ], id="rewardParent"),
        chunky_button("ClaimButton", rect((0.5, 0.845), (0, 0), (620, 184)),
                      [call("managers", "GameManager", "addLevelEndCoin"),
                       call("managers", "GameManager", "WinToBeforeFunction")],
                      "CLAIM", font=76, id="claimButton", keys=["space"]),
    ], id="winUI", active=False)


# ---------------------------------------------------------------------------------------------
# Tool unlock: the picture that fills over two wins, the pictures from the seventh win on and the
# panel that announces a new tool

# One tool picture per pair of wins, in the order the tools are unlocked, and its background.
UNLOCK_TOOLS = ["icon:axe", "icon:hammer", "icon:pickaxe"]
UNLOCK_SHADE = [1, 1, 1, 0.22]
OTHER_PICTURES = ["Trophy", "Medal", "Star"]


def unlock_progress_card():
    burst = clip(0.8, [scale_track("", [(0, 0.2), (0.35, 1.25), (0.8, 1.0)])])
    return card("NextTheme", "nextTheme", "NEXT TOOL", [
        obj("WinUIBg", [rect((0.5, 0), (0, 215), (236, 236)), img("shape:circle", [0.05, 0.07, 0.18, 0.6])],
            id="winUIBg"),
        obj("WinUIbBMini", [rect((0.5, 0), (0, 215), (150, 150)), img("shape:circle", [0.05, 0.07, 0.18, 0.35])],
            id="winUIbBMini", active=False),
        # Restarted by switching it off and on: the burst plays from its start each time.
        obj("UnlockEffect", [rect((0.5, 0), (0, 215), (300, 300)),
                             {"type": "Animator", "fields": {"states": [{"name": "Burst", "clip": burst}],
                                                             "defaultState": "Burst", "restartWhenShown": True}}], [
            obj("BurstRing", [stretch(), img("shape:ring", GOLD, raycastTarget=False)]),
            obj("BurstGlow", [rect(size=(250, 250)), img("shape:circle", [1, 0.95, 0.7, 0.25], raycastTarget=False)]),
        ], id="unlockEffect", active=False),
        obj("WinUIimgGo", [rect((0.5, 0), (0, 215), (170, 170))], [
            obj("ToolBack", [stretch(), img(UNLOCK_TOOLS[0], UNLOCK_SHADE)], id="toolBack"),
            obj("ToolFront", [stretch(), img(UNLOCK_TOOLS[0], WHITE, fillAmount=0, fillMethod="Vertical")], id="toolFront"),
        ], id="winUIimgGo"),
        obj("Percent", [rect((0.5, 1), (0, -50), (400, 70)), text("%0", 56, GOLD)], id="percentText"),
    ], size=(520, 420))


def other_pictures_card():
    pictures = {
        "Trophy": [obj("TrophyRing", [stretch(), img("shape:ring", GOLD)]),
                   obj("TrophyCoin", [rect(size=(146, 146)), img("shape:coin", GOLD)])],
        "Medal": [obj("MedalFace", [stretch(), img("shape:circle", GOLD)]),
                  obj("MedalCheck", [rect(size=(120, 120)), img("shape:check", NAVY_TEXT)])],
        "Star": [obj("StarPlate", [stretch(), img("shape:circle", BLUE_FACE)]),
                 obj("StarIcon", [rect(size=(130, 130)), img("icon:upgrade")])],
    }
    return card("OtherImgs", "otherImgs", "GREAT RACE!", [
        obj(name, [rect((0.5, 0), (0, 215), (210, 210))], pictures[name], id="other" + name, active=False)
        for name in OTHER_PICTURES
    ], active=False, size=(520, 420))


def tool_unlock_panel():
    # A sheet over the lower half of the win panel, so that the full picture and its %100 stay in
    # view above it; the claim button waits under it until the player closes it.
    return obj("ToolUnlock", [stretch(), group(0), {"type": "FadeIn", "fields": {"duration": 0.4, "can": {"ref": "toolUnlock"}}}], [
        obj("UnlockShade", [stretch(), img("shape:rect", [0.03, 0.04, 0.12, 0.35])]),
        obj("UnlockCard", [rect((0.5, 1), (0, -370), (940, 660)), img("shape:roundedRect", [0.17, 0.22, 0.46, 0.98])], [
            obj("UnlockTitle", [rect((0.5, 0), (0, 80), (880, 100)), text("NEW TOOL UNLOCKED!", 80, GOLD)]),
            obj("UnlockPlate", [rect((0.5, 0), (-200, 300), (300, 300)), img("shape:circle", [0.05, 0.07, 0.18, 0.6])], [
                obj("UnlockPicture", [rect(size=(220, 220)), img(UNLOCK_TOOLS[0])], id="toolUnlockImg"),
            ]),
            obj("UnlockHint", [rect((0.5, 0), (170, 250), (420, 70)), text("Use it on", 48)]),
            obj("UnlockHint2", [rect((0.5, 0), (170, 320), (420, 70)), text("the next track!", 48)]),
            chunky_button("CloseUnlockButton", rect((0.5, 1), (0, -100), (460, 150)),
                          [call("canvas", "OpenThemeManager", "CloseToolUnlockUI")], "GREAT!", font=64,
                          id="closeUnlockButton", face=BLUE_FACE, lip=BLUE_LIP),
        ]),
    ], id="toolUnlock", active=False)


def open_theme_manager():
    return {"type": "OpenThemeManager", "fields": {
        "newScaleWinUı": [1, 1, 1],
        "WinUIBg": {"ref": "winUIBg"},
        "UnlockUIFadeIn": {"ref": "toolUnlock"},
        "NextTheme": {"ref": "nextTheme"},
        "WinUIbBMini": {"ref": "winUIbBMini"},
        "ToolUnlockUI": {"ref": "toolUnlock"},
        "ToolUnlockUIDelay": 0.1,
        "ToolUnlockUIimg": {"ref": "toolUnlockImg"},
        "WinUIimgGo": {"ref": "winUIimgGo"},
        "_particle": {"ref": "unlockEffect"},
        "_frontImg": {"ref": "toolFront"},
        "_backImg": {"ref": "toolBack"},
        "_text": {"ref": "percentText"},
        "_toolimgs": UNLOCK_TOOLS,
        "_toolimgsBG": UNLOCK_TOOLS,
        "_otherimgs": [{"ref": "other" + name} for name in OTHER_PICTURES],
    }}


def fail():
    return obj("Fail", [stretch()], [
        obj("FailBackground", [stretch(), img("shape:rect", [0.1, 0.06, 0.16, 0.8])]),
        obj("FailText", [rect((0.5, 0.36), (0, 0), (1000, 220)), text("FAILED!", 170, CORAL)]),
        obj("FailHint", [rect((0.5, 0.36), (0, 165), (1000, 90)), text("Switch tools to keep up!", 56)]),
        chunky_button("RetryButton", rect((0.5, 1), (0, -300), (620, 184)),
                      [call("managers", "GameManager", "WinToBeforeFunction")],
                      "RETRY", font=76, id="retryButton", icon="icon:restart", keys=["space"]),
    ], id="failUI", active=False)


def leader_marker():
    spin = {"duration": 2.0, "loop": True, "relative": False, "tracks": [
        {"path": "Spinner", "property": "localRotation", "interpolation": "linear",
         "keys": [[0, [0, 0, 0]], [1, [0, 180, 0]], [2, [0, 360, 0]]]}]}
    # A world object, not a UI element: the leader manager moves the spinning gem over the racer
    # furthest along, just above its head (1.5 m over the racer's root).
    return obj("LeaderMarker", [{"type": "TacManager", "fields": {"Tac": {"ref": "tac"}, "offset": [0, 1.5, 0]}}], [
        obj("Tac", [{"type": "Animator", "fields": {"states": [{"name": "Spin", "clip": spin}], "defaultState": "Spin"}}], [
            obj("Spinner", [], [
                obj("Gem", [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "Materials/Coin"}}],
                    scale=[0.32, 0.32, 0.32], rotation=[0, 0, 45]),
            ]),
        ], id="tac"),
    ])


# ---------------------------------------------------------------------------------------------
# Tool upgrades: the tool menu that the TOOLS button opens, one row per tool index, and the
# upgrade manager that runs the purchases. Kept clear of the TOOLS button, which closes it again.

UPGRADE_TOOLS = [("SHOES", "icon:shoes"), ("AXE", "icon:axe"), ("HAMMER", "icon:hammer"), ("PICKAXE", "icon:pickaxe"),
                 ("OAR", "icon:oar")]
UPGRADE_PRICE = 1000
UPGRADE_ROW_H = 160


def upgrade_row(i, name, icon):
    # The button fills its slot, so that the purchase burst made beside it covers the button.
    buy = obj("UpgradeBuy%d" % i, [stretch(), img("shape:roundedRect", ACTION_LIP), button(call("canvas", "UpgradeManager", "Buy", [i]))], [
        obj("Face", [stretch((0, 0, 0, 12)), img("shape:roundedRect", ACTION_FACE)], [
            obj("PriceCoin", [rect((0, 0.5), (58, -4), (64, 64)), img("shape:coin", GOLD)]),
            obj("Price", [rect((0, 0.5), (170, -4), (150, 80)), text(str(UPGRADE_PRICE), 50)]),
        ]),
    ], id="upgradeBuy%d" % i, active=False)
    bought = obj("UpgradeBought%d" % i, [stretch(), img("shape:roundedRect", [0.08, 0.1, 0.27, 1])], [
        obj("Check", [rect((0, 0.5), (52, 0), (60, 60)), img("shape:circle", CHECK_GREEN)], [
            obj("Tick", [rect(size=(42, 42)), img("shape:check")]),
        ]),
        obj("BoughtLabel", [rect((0, 0.5), (172, 0), (170, 70)), text("GOLD", 46, GOLD)]),
    ], id="upgradeBought%d" % i, active=False)
    return obj("UpgradeRow%d" % i, [rect((0.5, 0), (0, 170 + i * UPGRADE_ROW_H), (730, 140)),
                                    img("shape:roundedRect", [0.17, 0.22, 0.46, 0.95])], [
        obj("ToolPlate", [rect((0, 0.5), (80, 0), (116, 116)), img("shape:circle", [0.05, 0.07, 0.18, 0.6])], [
            obj("ToolIcon", [rect(size=(96, 96)), img(icon)]),
        ]),
        obj("ToolName", [rect((0, 0.5), (255, 0), (230, 70)), text(name, 46, WHITE, align="Left")]),
        # Until a level brings the tool, the slot says so; the bought mark or the button covers it.
        obj("UpgradeSlot%d" % i, [rect((1, 0.5), (-160, 0), (260, 108))], [
            obj("Locked", [stretch(), text("LOCKED", 40, [0.6, 0.65, 0.85, 0.8])]), bought, buy]),
    ])


def tool_menu():
    rows = [upgrade_row(i, name, icon) for i, (name, icon) in enumerate(UPGRADE_TOOLS)]
    panel = obj("UpgradePanel", [rect((0, 0), (645, 810), (790, 960)), img("shape:roundedRect", [0.07, 0.09, 0.22, 0.94])], [
        obj("UpgradeTitle", [rect((0.5, 0), (0, 70), (700, 90)), text("GOLDEN TOOLS", 62, GOLD)]),
    ] + rows)
    return obj("ToolMenu", [stretch(), group(0), {"type": "FadeIn", "fields": {"duration": 0.4, "can": {"ref": "toolMenu"}}}],
               [panel], id="toolMenu", active=False)


def upgrade_manager():
    return {"type": "UpgradeManager", "fields": {
        "particleDelay": 0.3,
        "particle": "UI/UpgradeBurst",
        "UpgradeButtonsList": [{"upgradeButton": {"ref": "upgradeBuy%d" % i}, "boughtMark": {"ref": "upgradeBought%d" % i}}
                               for i in range(len(UPGRADE_TOOLS))],
        "upgradedToolMaterial": "Materials/Coin",
    }}


def hud():
    return {
        "name": "Canvas",
        "id": "canvas",
        "components": [
            {"type": "Canvas"},
            stretch(),
            {"type": "UIManager", "fields": {
                "_beforeGame": {"ref": "beforeGame"},
                "_inGameUI": {"ref": "inGameUI"},
                "_winUI": {"ref": "winUI"},
                "_failUI": {"ref": "failUI"},
                "ToolUmlockUI": {"ref": "toolUnlock"},
                "toolMenuCG": {"ref": "toolMenu"},
                "ToolMenuObject": {"ref": "toolMenu"},
                "UpgradeButton": {"ref": "upgradeButton"},
                "_levelText": {"ref": "levelText"},
                "BannerText": {"ref": "bannerText"},
                "_coinText": {"ref": "coinText"},
                "_InLevelCoinText": {"ref": "inLevelCoinText"},
                "currency": {"ref": "currency"},
                "inLevelCurrency": {"ref": "inLevelCurrency"},
                "_coinGainedThisLevelText": {"ref": "rewardText"},
                "_inGameLevelText": {"ref": "inGameLevelText"},
                "_inGameNextLevelText": {"ref": "inGameNextLevelText"},
                "_blinkObject": {"ref": "blink"},
                "fadeCanvasGroup": {"ref": "fadeCover"},
                "titleCard": {"ref": "titleCard"},
                "winBackgroundCanvasGroup": {"ref": "winBackground"},
                "startGameCountDownObj": {"ref": "countdown"},
                "restartButton": {"ref": "restartButton"},
                "musicButton": {"ref": "musicButton"},
                "sfxButton": {"ref": "sfxButton"},
                "toggleHapticButton": {"ref": "hapticButton"},
                "musicActive": "icon:music_on",
                "musicMuted": "icon:music_off",
                "sfxActive": "icon:sound_on",
                "sfxMuted": "icon:sound_off",
                "hapticEnabled": "icon:haptic_on",
                "hapticDisabled": "icon:haptic_off",
                "toolMenuFadeIn": {"ref": "toolMenu"},
                "bonusLabels": [{"ref": "bonusLabel"}, {"ref": "inGameBonusLabel"}],
            }},
            {"type": "ProgressBarManager", "fields": {
                "levelFill": {"ref": "levelFill"},
                "_checks": [{"ref": "check%d" % i} for i in range(4)],
                "_currents": [{"ref": "current%d" % i} for i in range(5)],
                "_start": {"ref": "finishEnd"},
                "_end": {"ref": "startEnd"},
                "_mid": {"ref": "barMid"},
                "_fill": {"ref": "raceFill"},
            }},
            open_theme_manager(),
            tool_controller(),
            landscape_layout(),
            upgrade_manager(),
            {"type": "WinUIDelays", "fields": {
                "_firstIMG": {"ref": "banner"},
                "_nextTheme": {"ref": "nextTheme"},
                "_RewardParent": {"ref": "rewardParent"},
                "_ClaimButton": {"ref": "claimButton"},
                "OtherImgs": {"ref": "otherImgs"},
                "_firstIMGDelay": 0.2,
                # The claim button comes after the tool-unlock sheet of an unlocking win has
                # opened (0.4 + 1 s of filling + 0.1 + 0.5), so that it cannot be claimed unseen.
                "_nextThemeDelay": 0.4,
                "_RewardParentDelay": 1.0,
                "_ClaimButtonDelay": 2.2,
            }},
        ],
        "children": [
            before_game(),
            in_game(),
            countdown(),
            win(),
            fail(),
            coin_pill("Wallet", "currency", "CoinText", "coinText"),
            coin_pill("InLevelCoins", "inLevelCurrency", "InLevelCoinText", "inLevelCoinText"),
            tool_menu(),
            tool_unlock_panel(),
            leader_marker(),
            # The game's title shows on the cover while the app opens; the session hides it once the
            # opening fade is over, so that the cover between races is plain.
            obj("FadeCover", [stretch(), img("shape:rect", [0.07, 0.09, 0.2, 1]), group(1, blocksRaycasts=False)], [
                obj("TitleCard", [stretch()], [
                    obj("Title", [rect(pos=(0, -60), size=(1000, 200)), text("SIDELANE", 150, GOLD)]),
                    obj("Tagline", [rect(pos=(0, 80), size=(1000, 80)), text("RACE  \u00b7  SWITCH  \u00b7  WIN", 48, [0.8, 0.85, 1, 1])]),
                ], id="titleCard"),
            ], id="fadeCover"),
        ],
    }


# ---------------------------------------------------------------------------------------------
# The tutorial

# The message of each tool's tutorial, by the tool taught (the tutorial numbers its tools like
# ToolType: shoes, axe, pickaxe, hammer, oar).
TUTORIAL_TEXTS = [
    "Tap the shoes to run!",
    "Tap the axe to chop the logs!",
    "Tap the pickaxe to climb!",
    "Tap the hammer to smash walls!",
    "Tap the oar to paddle across!",
]
HINT = [1.0, 0.93, 0.35, 1]     # brighter than the gold of the held tool's frame
BANNER = [0.06, 0.08, 0.2, 0.82]


def tool_hint(i):
    """A tool button's hint, its first child: a ring round the button and an arrow pointing down at
    it. The tutorial and the wrong-tool hint show it while the button pulses."""
    return obj("Hint", [rect(size=(176, 176))], [
        obj("HintRing", [rect(size=(240, 240)), img("shape:ring", HINT, raycastTarget=False)]),
        obj("HintArrow", [rect(pos=(0, -190), size=(160, 130)), text("\u25bc", 90, HINT)]),
    ], id="toolHint%d" % i, active=False)


def tutorial_text():
    # High on the screen, under the race progress bar: clear of the racer and of the buttons.
    return obj("TutorialText", [rect((0.5, 0), (0, 420), (1000, 140)), img("shape:roundedRect", BANNER),
                                text(TUTORIAL_TEXTS[1], 54, WHITE)], id="tutorialText", active=False)


def tutorial_manager():
    # The game slides to 0.3 of its speed while a tutorial runs; the button pulses from 1 to 1.2
    # and back, a second each way, eased at both ends.
    return {"type": "TutorialManager", "fields": {
        "tutorialtext": {"ref": "tutorialText"}, "tutorialTexts": TUTORIAL_TEXTS,
        "scaleCurve": [[0, 0, 0, 0], [1, 1, 0, 0]], "scaleMagnitude": 1.2, "scaleUpOrDownDur": 1,
        "slowTime": 0.3, "normalTime": 1}}


def find_id(tree, id):
    if tree.get("id") == id:
        return tree
    for child in tree.get("children", []):
        found = find_id(child, id)
        if found:
            return found
    return None


def with_tutorial(canvas):
    """The tutorial's parts of the HUD: its manager and the wrong-tool hint on the canvas, the text
    banner over the race (under the cover), and the hint as the first child of every tool button."""
    canvas["components"] += [tutorial_manager(), {"type": "WrongToolHint", "fields": {"stallSpeed": 1, "stallTime": 1.5}}]
    children = canvas["children"]
    cover = next(i for i, c in enumerate(children) if c.get("id") == "fadeCover")
    children.insert(cover, tutorial_text())
    for i in range(len(TOOLS)):
        button = find_id(canvas, "toolButton%d" % i)
        button["children"].insert(0, tool_hint(i))
    return canvas


def dump(value, indent=0):
    """JSON with short number lists on one line, the rest indented by two."""
    pad = "  " * indent
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = [pad + "  " + json.dumps(k) + ": " + dump(v, indent + 1) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if all(isinstance(v, (int, float, str)) for v in value) and len(json.dumps(value)) < 90:
            return json.dumps(value)
        if not value:
            return "[]"
        items = [pad + "  " + dump(v, indent + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    if isinstance(value, float):
        return json.dumps(round(value, 4))
    return json.dumps(value, ensure_ascii=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="report whether the file differs from the layout, write nothing")
    parser.add_argument("output", nargs="?", default=OUT)
    args = parser.parse_args()
    path = os.path.normpath(args.output)
    text = dump(with_tutorial(hud())) + "\n"
    if args.check:
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old != text:
            print(f"make-hud: out of date:\n  {os.path.relpath(path)}" + (" (missing)" if old is None else ""))
            return 1
        print("make-hud: Hud.json is up to date")
        return 0
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
