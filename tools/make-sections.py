#!/usr/bin/env python3
"""Writes the authored track content of Sidelane from the tables in this file:

  Resources/Sections/*.json        the track sections (start, end and the library)
  Resources/Matrix/{Units,Modules,Patterns}/*.json   the level generator's entries
  Resources/Session/Track.json     the scene part with the section pools, the matrix rows and
                                   the level list settings (its "levels" are kept as built)
  Resources/Levels/*.json, Resources/Bonus/*.json    the level shells
  tests/content/SectionRoutes.json the tool each section calls for, where to switch, and the
                                   time the section test allows

Sections are data and this script is how they change: edit a table or a builder below and run
    python3 tools/make-sections.py            (writes into this checkout)
    python3 tools/make-sections.py --check    (fails when a written file is out of date)
then rebuild the level list with `build/sidelane-author matrix build`.

Conventions of every section: child 0 "Exit" (where the next section starts), child 1 "Entry"
at the origin; local +z is forward, the lane is 3 m wide centred on x = 0 and the running surface
is at y = 0. Obstacle shapes follow the racers' tuning (README, "Tuning for designers"): upright
faces higher than 0.4 m, climbing faces leaning back 15 degrees on an untagged footing, water as
a solid slab with friction 1, a fixed-tool volume for the bots ahead of every obstacle.
"""
import argparse
import json
import math
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# The tool index, as core/ToolIndex.h defines it for the game (check_tool_index holds them equal).
SHOES, AXE, HAMMER, PICKAXE, OAR = 0, 1, 2, 3, 4
TOOL_NAMES = ["shoes", "axe", "hammer", "pickaxe", "oar"]
TOOL_INDEX_HEADER = "core/ToolIndex.h"

# The bots' fixed-tool volumes: a short random lag before the tool is forced, as a player would
# have, and a cooldown that keeps one bot from being forced twice by the same volume.
BOT_DELAY = (0.1, 0.5)
BOT_COOLDOWN = 1.0
# A fixed-tool volume reaches from under the track to this height: a bot thrown off the top of a
# climbing wall or over a brick wall passes high, and one that flew over the volumes ahead of
# water landed on it without the oar and stood there for good.
BOT_VOLUME_TOP = 11.0
# Two volumes closer than this race each other (each waits its own random delay): a bot coming
# off one obstacle could be handed the shoes after the next obstacle's tool, and stood on water
# with them. The hand-back of the shoes is left out there; the next obstacle's tool follows.
BOT_HAND_BACK_GAP = 6.0

COIN_VALUE = 5  # coins per pickup (CollectableManager)
# The pendulum hangs from 5.1 m: a rod of 3.1 m, then a ball 0.8 m in radius, from 2 m (above a
# racer's head, 1.9 m) down to 0.4 m (into a racer's body, 0 to 1.5 m).
PENDULUM_ROD = 3.1
PENDULUM_BALL = 0.8
# Bricks are 0.98 x 0.28 and this deep: a freed brick lies lower than a racer's foot rides over.
BRICK = 0.36
# The plank after a breakable obstacle: its length, its width, and how far after the obstacle.
SPILL = 5.0
PLANK = 0.8
SPILL_AFTER = 1.5
# How far a moving log stack may slide sideways: its halves' centres (0.75 m from its middle) stay
# 0.04 m beyond the plank's edge, so they still tip off it.
SWAY_MAX = round(0.75 - PLANK / 2 - 0.04, 2)
# Dig slabs: blocks of 1 m, two high, standing 0.2 m into the ground so that no wall of the slab
# lies level with the track. The brush is 2.6 m across with its centre 0.75 m up, a racer's middle:
# it cuts from below the track to 2.05 m, over the slab's top at 1.8 m, so the digger leaves an
# open trench and from the camera behind and above the racer stays in sight inside it; and the
# uncut ground ahead stands upright where a racer meets it, so a racer held up behind the digger
# is not lifted onto the slab. The diggable middle is 2.4 m wide, between rims of uncut ground
# 0.3 m wide along the lane's edges.
DIG_BLOCK = 1.0
DIG_ROWS = 2
DIG_FLOOR = -0.2
DIG_HALF_WIDTH = 1.2
DIG_RIM = 0.3
DIG_DIAMETER = 2.6
DIG_SEGMENTS = 12
DIG_CENTRE = 0.75
DIG_SPEED = 6.0
# The digger sets off when the first racer crosses a volume this far before the slab: a racer
# at full pace catches it within the slab's first metres.
DIG_START_LEAD = 6.0
# How far above the floor of the dug passage a racer's middle may ride over a dig slab (a
# crest's hop included) before the section test calls it lifted out of the passage.
DIG_LIFT = 0.4


def r4(v):
    return round(float(v), 4) + 0.0


def vec(*v):
    return [r4(x) for x in v]


class Ids:
    """Local ids of one file: readable and unique."""

    def __init__(self):
        self.used = {}

    def make(self, stem):
        n = self.used.get(stem, 0)
        self.used[stem] = n + 1
        return stem if n == 0 else f"{stem}{n}"


def comp(kind, **fields):
    c = {"type": kind}
    if fields:
        c["fields"] = fields
    return c


def obj(name, position=None, children=None, components=None, tag=None, rotation=None, scale=None,
        id=None, active=None, layer=None):
    o = {"name": name}
    if id:
        o["id"] = id
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = vec(*position)
    if rotation is not None:
        o["rotation"] = vec(*rotation)
    if scale is not None:
        o["scale"] = vec(*scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(shape, material, scale, position=None, rotation=None, name="Mesh"):
    return obj(name, position=position, rotation=rotation, scale=scale,
               components=[comp("MeshRenderer", mesh=shape, material="Materials/" + material)])


def ref(id):
    return {"ref": id}


def call(target, component, method):
    return {"target": ref(target), "component": component, "method": method}


class Section:
    """One track section under construction: its pieces along z, its tools and its route."""

    def __init__(self, name, length, tools, about, kind):
        self.name = name
        self.length = length
        self.tools = tools
        self.about = about
        self.kind = kind          # the pool it belongs to
        self.children = []
        self.route = []           # (local z, tool index): the tool to hold from there on
        self.obstacles = []       # (local z from, local z to, tool): what a wrong tool must not cross fast
        self.ids = Ids()
        self.exit_y = 0.0
        self.components = []
        self.grounds = []
        self.cuts = []
        self.ceilings = []        # (local z from, local z to, y): the highest a racer's middle may ride there
        self.bot_volumes = []     # (local z, tool) of each fixed-tool volume

    def add(self, o):
        self.children.append(o)
        return o

    def id(self, stem):
        return self.ids.make(stem)

    # Surfaces -----------------------------------------------------------------------------------

    def slab(self, name, z0, z1, tag, material, top=0.0, friction=None, width=3.0, depth=1.0, id=None):
        fields = {"size": vec(width, depth, z1 - z0)}
        if friction is not None:
            fields["friction"] = friction
        return self.add(obj(name, position=(0, top - depth / 2, (z0 + z1) / 2), tag=tag, id=id,
                            components=[comp("BoxCollider", **fields)],
                            children=[mesh("box", material, (width, depth, z1 - z0))]))

    def ground(self, z0, z1, name="Ground", top=0.0):
        """Ground from z0 to z1, laid when the section is built, around the debris trenches."""
        self.grounds.append((name, z0, z1, top))

    def spill(self, z):
        """A plank 0.8 m wide and 5 m long from z, over a ditch. Racers run on it (they keep to
        the middle of their lane); the halves of logs and bricks that a racer pushes ahead of it
        after breaking an obstacle tip over its edges, so that they never jam the next obstacle."""
        self.cuts.append((z, z + SPILL))
        self.add(obj("Plank", tag="ground", position=(0, -0.5, z + SPILL / 2),
                     components=[comp("BoxCollider", size=vec(PLANK, 1, SPILL))],
                     children=[mesh("box", "Log", (PLANK, 1, SPILL))]))
        self.add(obj("DitchFloor", position=(0, -6.5, z + SPILL / 2),
                     components=[comp("BoxCollider", size=vec(3, 1, SPILL))],
                     children=[mesh("box", "Climb", (3, 1, SPILL))]))

    def lay_ground(self):
        for name, z0, z1, top in self.grounds:
            cuts = sorted(t for t in self.cuts if t[0] < z1 and t[1] > z0)
            a = z0
            pieces = []
            for t0, t1 in cuts:
                if t0 > a:
                    pieces.append((a, t0))
                a = max(a, t1)
            if a < z1:
                pieces.append((a, z1))
            for i, (p0, p1) in enumerate(pieces):
                self.slab(name if len(pieces) == 1 else f"{name}{i}", p0, p1, "ground", "Ground", top=top)

    def water(self, z0, z1, name="Water"):
        # Without the oar a racer slows to a stop on it; the bots are handed the oar at its edge.
        w = self.slab(name, z0, z1, "Water", "Water", friction=1)
        w["components"].append(comp("WaterInteractions"))
        self.bot_tool(z0 - 4.0, OAR, time=(z1 - z0) / 10.0 + 3.0)
        self.bot_tool(z1 + 0.5, SHOES, time=1.5)
        self.obstacles.append((z0, z1, OAR))
        self.route += [(z0 - 3.0, OAR), (z1 + 0.5, SHOES)]
        return w

    # Volumes ------------------------------------------------------------------------------------

    def bot_tool(self, z, tool, time):
        """A fixed-tool volume across the lane: the first bot through it takes `tool`."""
        self.bot_volumes.append((z, tool))
        self.add(obj(f"FixedTool{TOOL_NAMES[tool].capitalize()}", position=(0, (BOT_VOLUME_TOP - 1.0) / 2, z),
                     components=[comp("BoxCollider", isTrigger=True, size=vec(3, BOT_VOLUME_TOP + 1.0, 1)),
                                 comp("FixedTool", **{"fixedToolİndex": tool, "time": r4(time),
                                                      "minFixedToolDelay": BOT_DELAY[0],
                                                      "maxFixedToolDelay": BOT_DELAY[1],
                                                      "CooldownTime": BOT_COOLDOWN})]))

    def drop_close_hand_backs(self):
        """Leaves out a volume handing back the shoes that another obstacle's volume follows
        within BOT_HAND_BACK_GAP."""
        close = {z for z, tool in self.bot_volumes if tool == SHOES and any(
            t != SHOES and z < z2 < z + BOT_HAND_BACK_GAP for z2, t in self.bot_volumes)}
        if not close:
            return
        self.children = [c for c in self.children if not (
            c["name"] == "FixedToolShoes" and r4(c["position"][2]) in {r4(z) for z in close})]
        self.bot_volumes = [(z, t) for z, t in self.bot_volumes if not (t == SHOES and z in close)]

    def tool_box(self, z, tools):
        self.add(obj("ToolBox", position=(0, 1.5, z),
                     components=[comp("BoxCollider", isTrigger=True, size=vec(3, 3, 1)),
                                 comp("ToolBox", toolsToActivate=list(tools))],
                     children=[mesh("box", "Tool", (0.8, 0.5, 0.6), position=(-2.0, -1.25, 0), name="Crate"),
                               mesh("box", "Tool", (0.8, 0.5, 0.6), position=(2.0, -1.25, 0), name="Crate")]))

    def fail_pit(self, z0, z1, depth=6.0):
        """A fail volume under a gap: a player who falls in loses the level."""
        self.add(obj("FailVolume", position=(0, -depth / 2, (z0 + z1) / 2),
                     components=[comp("BoxCollider", isTrigger=True, size=vec(3, depth - 2, z1 - z0)),
                                 comp("Fail")]))
        # A floor under it: a bot that falls in (the fail volume is the player's) stays there.
        self.add(obj("PitFloor", position=(0, -depth - 0.5, (z0 + z1) / 2),
                     components=[comp("BoxCollider", size=vec(3, 1, z1 - z0))],
                     children=[mesh("box", "Water", (3, 1, z1 - z0))]))

    # Obstacles ----------------------------------------------------------------------------------

    def log_stack(self, z, rows, name="LogStack", cols=2, kind="LogInteractions", sway=None, active=None, top=None):
        """A stack of logs across the lane, `rows` x 0.7 m high and `cols` x 0.7 m deep, from z.
        Every log is a bundle of thin logs 0.35 m thick, each in two halves, left and right, and
        every half a loose kinematic piece that the axe frees: a freed half lies lower than a
        racer's foot rides over, and tips off the plank that follows the obstacle. `sway` makes it a moving stack that slides
        that far sideways and back (its faces still close the lane). The halves lie 0.75 m either
        side of the stack's middle, so a sway of more than SWAY_MAX carries one column of halves
        over the plank, where they stay and are pushed on against the next obstacle."""
        if sway and sway > SWAY_MAX:
            raise ValueError(f"{self.name}: a stack that sways {sway} m leaves its halves on the plank (at most {SWAY_MAX})")
        stack_id = self.id("logs")
        parts = []
        top_parts = []
        logs = []
        for r in range(rows * 2):
            for c in range(cols * 2):
                for side, x in (("L", -0.75), ("R", 0.75)):
                    pid = self.id(f"log{r}_{c}{side}")
                    parts.append(ref(pid))
                    if top is not None and r >= rows * 2 - top * 2:
                        top_parts.append(ref(pid))
                    logs.append(obj(f"Log{r}_{c}{side}", id=pid, tag="log", position=(x, 0.175 + 0.35 * r, 0.175 + 0.35 * c),
                                    components=[comp("Rigidbody", mass=0.5, isKinematic=True),
                                                comp("BoxCollider", size=vec(1.5, 0.35, 0.35))],
                                    children=[mesh("cylinder", "Log", (0.35, 0.75, 0.35), rotation=(0, 0, 90))]))
        height = 0.7 * rows
        depth = 0.7 * cols
        components = [comp("BoxCollider", isTrigger=True, ignoresOwnPieces=True, center=vec(0, height / 2, depth / 2),
                           size=vec(3, height + 0.2, depth + 0.3)),
                      comp(kind, _parts=parts)]
        if sway:
            components.insert(0, comp("Rigidbody", mass=1, isKinematic=True, useGravity=False))
            components.append(comp("LinearObstacle", rigidbodyToMove=ref(stack_id),
                                   offsetPointFromObject=vec(sway, 0, 0), moveDurationEachTour=1.2,
                                   moveDelayEachTour=0.2, shouldDelayStartRandomly=True,
                                   minMaxStartingDelayAddition=vec(0, 1)))
        self.add(obj(name, id=stack_id, position=(0, 0, z), components=components, children=logs, active=active))
        if top is not None:
            return z + depth, top_parts
        return z + depth

    def axe_obstacle(self, z0, z1, bot_time=3.0, spill=True):
        if spill:
            self.spill(z1 + SPILL_AFTER)
        self.bot_tool(z0 - 4.0, AXE, time=bot_time)
        self.bot_tool(z1 + 1.0, SHOES, time=1.5)
        self.obstacles.append((z0, z1, AXE))
        self.route += [(z0 - 3.0, AXE), (z1 + 1.0, SHOES)]

    def logs(self, z, rows=3, cols=2, **kw):
        end = self.log_stack(z, rows, cols=cols, **kw)
        self.axe_obstacle(z, end)
        return end

    def pineapple(self, z, name="Pineapple", route=True, active=None):
        """A giant pineapple: a 2.1 m fruit of stacked rings with a crown, split by the axe."""
        fid = self.id("pineapple")
        parts, pieces = [], []
        # Six flat rings 0.35 m high: freed, each lies lower than a racer's foot rides over.
        for r in range(6):
            for side, x in (("L", -0.75), ("R", 0.75)):
                pid = self.id(f"ring{r}{side}")
                parts.append(ref(pid))
                pieces.append(obj(f"Ring{r}{side}", id=pid, tag="log", position=(x, 0.175 + 0.35 * r, 0.7),
                                  components=[comp("Rigidbody", mass=0.5, isKinematic=True),
                                              comp("BoxCollider", size=vec(1.5, 0.35, 1.4))],
                                  children=[mesh("cylinder", "Coin", (1.45 - 0.06 * abs(r - 2.5), 0.35, 1.4)),
                                            mesh("box", "Log", (1.5, 0.05, 1.42), position=(0, 0.15, 0), name="Band")]))
        crown = obj("Crown", position=(0, 2.5, 0.7), children=[
            mesh("box", "Decor", (0.3, 0.8, 0.3), rotation=(0, 0, a), name="Leaf") for a in (-25, 0, 25)])
        self.add(obj(name, id=fid, position=(0, 0, z), active=active,
                     components=[comp("BoxCollider", isTrigger=True, ignoresOwnPieces=True, center=vec(0, 1.05, 0.7),
                                      size=vec(3, 2.3, 1.7)),
                                 comp("PineappleInteractions", _parts=parts)],
                     children=pieces + [crown]))
        if route:
            self.axe_obstacle(z, z + 1.4)
        return z + 1.4

    def brick_wall(self, z, rows=4, name="BrickWall", active=None, route=True):
        """A wall of bricks (0.98 x 0.28 x 0.5, staggered), `rows` high, its face at z; the hammer
        jumps it through its "wall" volume and frees the bricks."""
        bricks = []
        for r in range(rows):
            y = 0.15 + 0.3 * r
            if r % 2 == 0:
                # No brick sits across the middle: every freed brick tips off the plank.
                layout = [(-0.75, 1.48), (0.75, 1.48)]
            else:
                layout = [(-1.25, 0.48), (-0.5, 0.98), (0.5, 0.98), (1.25, 0.48)]
            for i, (x, w) in enumerate(layout):
                bricks.append(obj(f"Brick{r}{i}", tag="Brick", position=(x, y, BRICK / 2),
                                  components=[comp("Rigidbody", mass=1, isKinematic=True),
                                              comp("BoxCollider", size=vec(w, 0.28, BRICK), friction=0)],
                                  children=[mesh("box", "Brick", (w, 0.28, BRICK))]))
        height = 0.3 * rows
        self.add(obj(name, tag="wall", position=(0, 0, z), active=active,
                     components=[comp("BoxCollider", isTrigger=True, ignoresOwnPieces=True,
                                      center=vec(0, height / 2 + 0.2, BRICK / 2),
                                      size=vec(3, height + 0.4, 1.1)),
                                 comp("WallInteractions")],
                     children=bricks))
        if route:
            self.spill(z + BRICK + SPILL_AFTER)
            self.bot_tool(z - 4.0, HAMMER, time=3.5)
            self.bot_tool(z + 2.0, SHOES, time=1.5)
            self.obstacles.append((z, z + BRICK, HAMMER))
            self.route += [(z - 3.0, HAMMER), (z + 2.0, SHOES)]
        return z + BRICK

    def climbing_wall(self, z, height=4.0):
        """Footing from z (untagged), a face leaning back 15 degrees up to `height`, a top 3 m
        deep and the drop back to the track; the shape of the tuned test wall. The forward-push
        volume covers the end of the footing and the face and is bound to the face's
        WallInteractions; the top is ground, out of the tools' reach from the foot."""
        lean = math.radians(15)
        # The face's lower front edge stands on the footing 2.96 m in; its upper front edge ends
        # 5 cm below the top, so that a racer pushed up the face slides onto the top instead of
        # catching on a lip.
        foot_y, foot_z = -0.145, z + 2.9612
        face_len = (height - 0.05 - foot_y) / math.cos(lean)
        face_y = foot_y + face_len / 2 * math.cos(lean) - 0.5 * math.sin(lean)
        face_z = foot_z + face_len / 2 * math.sin(lean) + 0.5 * math.cos(lean)
        # The top starts just behind the face where the face reaches the top's height: no step of
        # the top stands out in front of the face.
        top0 = foot_z + (height - foot_y) * math.tan(lean) + 0.05
        top1 = top0 + 3.0
        wid = self.id("climbFace")
        wall = obj("ClimbingWall", tag="climb", children=[
            obj("Footing", position=(0, -0.5, (z + top0) / 2),
                components=[comp("BoxCollider", size=vec(3, 1, top0 - z))],
                children=[mesh("box", "Climb", (3, 1, top0 - z))]),
            obj("Face", id=wid, position=(0, face_y, face_z), rotation=(15, 0, 0),
                components=[comp("BoxCollider", size=vec(3, face_len, 1), friction=0), comp("WallInteractions")],
                children=[mesh("box", "Climb", (3, face_len, 1))]),
            obj("Top", tag="ground", position=(0, height - 0.5, (top0 + top1) / 2),
                components=[comp("BoxCollider", size=vec(3, 1, 3))],
                children=[mesh("box", "Climb", (3, 1, 3))]),
            obj("Block", position=(0, (height - 1) / 2, (top0 + top1) / 2),
                components=[comp("BoxCollider", size=vec(3, height - 1, 3))],
                children=[mesh("box", "Climb", (3, height - 1, 3))]),
            obj("PushVolume", position=(0, (height + 0.5) / 2, (z + 0.2 + top0) / 2),
                components=[comp("BoxCollider", isTrigger=True, size=vec(3, height + 0.5, top0 - z - 0.2)),
                            comp("CollisionEventsSender",
                                 onTriggerEnter=[call(wid, "WallInteractions", "AxeForwardActivatorTriggerEnter")],
                                 onTriggerStay=[call(wid, "WallInteractions", "AxeForwardActivatorTriggerStay")],
                                 onTriggerExit=[call(wid, "WallInteractions", "AxeForwardActivatorTriggerExit")])]),
        ])
        self.add(wall)
        self.bot_tool(z - 4.0, PICKAXE, time=3.0)
        self.bot_tool(top1 + 2.0, SHOES, time=1.5)
        self.obstacles.append((z, top1, PICKAXE))
        self.route += [(z - 3.0, PICKAXE), (top1 + 1.0, SHOES)]
        return top1

    def trampoline(self, z, name="Trampoline"):
        self.add(obj(name, tag="Tranbolin", position=(0, 0.1, z),
                     components=[comp("BoxCollider", isTrigger=True, size=vec(2.6, 0.2, 1.5))],
                     children=[mesh("cylinder", "Trampoline", (2.6, 0.1, 1.5)),
                               mesh("box", "Obstacle", (0.15, 0.3, 1.5), position=(-1.4, 0, 0), name="RimL"),
                               mesh("box", "Obstacle", (0.15, 0.3, 1.5), position=(1.4, 0, 0), name="RimR")]))

    def coin(self, z, y=0.9):
        self.add(obj("Coin", position=(0, y, z),
                     components=[comp("SphereCollider", isTrigger=True, radius=0.55), comp("Collectable")],
                     children=[mesh("cylinder", "Coin", (0.6, 0.06, 0.6), rotation=(90, 0, 0))]))

    def coin_line(self, z0, z1, step=2.0, y=0.9):
        n = int((z1 - z0) / step) + 1
        for i in range(n):
            self.coin(z0 + i * step, y)

    def coin_arc(self, tramp_z, count=3):
        """Coins up the first metres of the flight from the trampoline at tramp_z, where every
        racer's flight passes alike (further up it depends on how fast the racer came in)."""
        for dz, y in LAUNCH_COINS[:count]:
            self.coin(tramp_z + dz, y)

    def gate(self, z):
        """A gate that drops to close the lane and lifts again (LinearObstacle): a racer waits for
        it at worst one cycle. It starts lifted."""
        gid = self.id("gate")
        self.add(obj("GateFrame", position=(0, 0, z), children=[
            mesh("box", "Obstacle", (0.25, 4.2, 0.4), position=(-1.7, 2.1, 0), name="PostL"),
            mesh("box", "Obstacle", (0.25, 4.2, 0.4), position=(1.7, 2.1, 0), name="PostR"),
            mesh("box", "Obstacle", (3.65, 0.3, 0.4), position=(0, 4.2, 0), name="Lintel")]))
        self.add(obj("Gate", id=gid, position=(0, 3.3, z),
                     components=[comp("Rigidbody", mass=5, isKinematic=True, useGravity=False),
                                 comp("BoxCollider", size=vec(3, 1.6, 0.3)),
                                 comp("LinearObstacle", rigidbodyToMove=ref(gid), offsetPointFromObject=vec(0, -2.3, 0),
                                      moveDurationEachTour=0.6, moveDelayEachTour=0.9,
                                      shouldDelayStartRandomly=True, minMaxStartingDelayAddition=vec(0, 1.5))],
                     children=[mesh("box", "Obstacle", (3, 1.6, 0.3))]))

    def pendulum(self, z):
        """A heavy ball on a beam over the lane that swings along the track (RotatingObject about
        x, back and forth): it knocks a racer back when they meet. The ball is big enough that its
        top, where the rod ends, stays above a racer's head at every angle (2 m up when it hangs
        straight down), so the rod never passes through a racer; its bottom still meets the body."""
        pid = self.id("pendulum")
        self.add(obj("PendulumFrame", position=(0, 0, z), children=[
            mesh("box", "Obstacle", (0.25, 5.2, 0.25), position=(-1.8, 2.6, 0), name="PostL"),
            mesh("box", "Obstacle", (0.25, 5.2, 0.25), position=(1.8, 2.6, 0), name="PostR"),
            mesh("box", "Obstacle", (3.85, 0.25, 0.25), position=(0, 5.2, 0), name="Beam")]))
        self.add(obj("Pendulum", id=pid, position=(0, 5.1, z), rotation=(-50, 0, 0),
                     components=[comp("Rigidbody", mass=5, isKinematic=True, useGravity=False),
                                 comp("RotatingObject", rigidbodyToRotate=ref(pid), rotateDurationEachTour=1.1,
                                      rotateDelayEachTour=0.05, endDelayEachTour=0.05,
                                      axisToRotateAround=vec(1, 0, 0), startRotateCounterClockwise=True,
                                      shouldRewindEachTour=True, useEndLocalEuler=True, endLocalEuler=vec(100, 0, 0),
                                      angleRotatedEachTour=100, shouldDelayStartRandomly=True,
                                      minMaxStartingDelayAddition=vec(0, 1))],
                     children=[mesh("box", "Obstacle", (0.12, PENDULUM_ROD, 0.12), position=(0, -PENDULUM_ROD / 2, 0),
                                    name="Rod"),
                               obj("Ball", position=(0, -(PENDULUM_ROD + PENDULUM_BALL), 0),
                                   components=[comp("SphereCollider", radius=PENDULUM_BALL)],
                                   children=[mesh("sphere", "Obstacle", (2 * PENDULUM_BALL,) * 3)])]))

    def rolling_logs(self, z):
        """A log stack four high at z whose top two rows lie loose: when the player runs into the
        log trigger 10 m before it, they are freed and sent rolling back at the racers; the rest
        of the stack waits for the axe. On the bots' lanes the whole stack waits for the axe."""
        end, loose = self.log_stack(z, 4, name="RollingLogs", top=2)
        # One push of a continuous force for one physics step: about 2 m/s for a half log.
        self.add(obj("LogTrigger", position=(0, 1.5, z - 10.0),
                     components=[comp("BoxCollider", isTrigger=True, size=vec(3, 3, 1)),
                                 comp("LogTrigger", logBodys=loose, logspeed=150)]))
        self.axe_obstacle(z, end)
        return end

    def dig_slab(self, z0, z1, speed=DIG_SPEED, height=DIG_ROWS, path=None):
        """A low slab of diggable ground over the lane from z0 to z1, DIG_ROWS blocks high, and a
        digger that cuts a trench through it along the lane's middle at `speed` m/s. It waits at
        the slab's front until the first racer crosses the start volume DIG_START_LEAD before
        the slab (a racer that catches up is held up at the uncut ground in front of it). Two
        trunks meet at x 0, each with its masked face outward; each has its own brush, as a
        brush works in the frame of one trunk. `path` is a list of (local z, brush centre
        height) keys instead of the straight run at DIG_CENTRE."""
        blocks = int(round(z1 - z0))
        rig = self.id("digRig")
        digger = self.id("digger")
        start, end = z0 - DIG_DIAMETER / 2 - 0.3, z1 + DIG_DIAMETER / 2 + 0.3
        path = path or [(start, DIG_CENTRE), (end, DIG_CENTRE)]
        keys = [[r4((z - path[0][0]) / speed), vec(0, y, z)] for z, y in path]
        # A racer's middle runs level with the brush centre; riding up the front of the cut by
        # DIG_LIFT or more is a fault the section test reports.
        self.ceilings.append((start, end, max(y for _, y in path) + DIG_LIFT))
        self.add(obj("DigRig", id=rig, components=[
            comp("Animator", states=[{"name": "Dig", "clip": {
                "duration": keys[-1][0], "loop": False,
                "tracks": [{"path": "Digger", "property": "localPosition", "keys": keys}]}}])],
            # The digger rides on the uncut ground just ahead of the brush, its drill slanting down
            # into the front of the cut: a racer held up at that front stays behind and under it.
            children=[obj("Digger", id=digger, position=(0, path[0][1], path[0][0]), children=[
                mesh("sphere", "Obstacle", (0.9, 0.9, 0.9), position=(0, 1.5, 1.2), name="Body"),
                mesh("cylinder", "Tool", (0.35, 0.6, 0.35), position=(0, 1.08, 1.62), rotation=(-45, 0, 0),
                     name="Drill")])]))
        self.add(obj("DigStart", position=(0, 1.5, z0 - DIG_START_LEAD),
                     components=[comp("BoxCollider", isTrigger=True, size=vec(3, 3, 1)),
                                 comp("DigStartTrigger", digger=ref(rig))]))
        # The trench's floor in a darker shade (no collider: the racers run on the ground under
        # it), so that the cut reads from behind.
        width = 2 * DIG_HALF_WIDTH
        self.add(mesh("box", "Climb", (width - 0.04, 0.02, z1 - z0), position=(0, 0.011, (z0 + z1) / 2),
                      name="TunnelFloor"))
        top = DIG_FLOOR + height * DIG_BLOCK
        # Right: +x of the trunk along the lane, its depth toward the middle; left: the mirror.
        for side, x, z, yaw in (("Right", DIG_HALF_WIDTH, z0, 270), ("Left", -DIG_HALF_WIDTH, z1, 90)):
            trunk = self.id("trunk" + side)
            layer = self.id("digLayer" + side)
            anchor, child = self.id("anchor" + side), self.id("anchorChild" + side)
            self.add(obj("Slab" + side, position=(x, DIG_FLOOR, z), children=[
                obj("Trunk", id=trunk, rotation=(0, yaw, 0), components=[
                    comp("DestructibleTrunkFaceRenderer", brushMaterial="Materials/DigBrush"),
                    comp("DestructibleTrunk", faceMaterial="Materials/DigGround", edgeMaterial="Materials/DigEdge",
                         blockSize=DIG_BLOCK, resolutionX=blocks, resolutionY=height, depth=DIG_HALF_WIDTH)])]))
            # The rim: uncut ground along the lane's edge, on the walls' layer like the trunk.
            rx = (1 if x > 0 else -1) * (DIG_HALF_WIDTH + DIG_RIM / 2)
            size = (DIG_RIM, top - DIG_FLOOR, z1 - z0)
            self.add(obj("Rim" + side, position=(rx, (DIG_FLOOR + top) / 2, (z0 + z1) / 2), layer=4,
                         components=[comp("BoxCollider", size=vec(*size))],
                         children=[mesh("box", "DigEdge", size)]))
            # The layer moves the anchor before the brush reads it in the same frame.
            self.add(obj("DigLayer" + side, id=layer, components=[
                comp("DigLayerScript", clipper=ref(layer), Anchor=ref(anchor)),
                comp("DigLayerTrigger", myDigLayerScript=ref(layer), trans=ref(digger)),
                comp("RuntimeCircleClipper", diameter=DIG_DIAMETER, segmentCount=DIG_SEGMENTS,
                     Anchor=ref(anchor), AnchorChild=ref(child), DestructibleMyTrunk=ref(trunk),
                     DestructibleMyTrunks=[ref(trunk)])],
                children=[obj("Anchor", id=anchor), obj("AnchorChild", id=child)]))
        return z1

    def dig_hump(self, z0, z1, rise, speed=DIG_SPEED):
        """A dig slab whose trench climbs `rise` metres to its middle and comes down again. The
        brush climbs with it; the floor is two ramps of ground laid where the racers' feet go,
        DIG_CENTRE below the brush centre, so the uncut ground a climbing brush leaves under
        itself stays under the ramps, and the front of the cut stands upright at a racer's
        middle on the climb as on the flat."""
        start, end = z0 - DIG_DIAMETER / 2 - 0.3, z1 + DIG_DIAMETER / 2 + 0.3
        za, zm, zb = z0 + 1.0, (z0 + z1) / 2, z1 - 1.0
        self.dig_slab(z0, z1, speed=speed, path=[
            (start, DIG_CENTRE), (za, DIG_CENTRE), (zm, DIG_CENTRE + rise), (zb, DIG_CENTRE), (end, DIG_CENTRE)])
        thickness = 0.3
        for name, (p0, p1) in (("RampUp", ((za, 0.0), (zm, rise))), ("RampDown", ((zm, rise), (zb, 0.0)))):
            dz, dy = p1[0] - p0[0], p1[1] - p0[1]
            run = math.hypot(dz, dy)
            # The low end runs on into the ground, so its edge lies under the track.
            extra = 0.6
            length = run + extra
            uz, uy = dz / run, dy / run
            sign = 1 if dy > 0 else -1
            cz = (p0[0] + p1[0]) / 2 - sign * uz * extra / 2
            cy = (p0[1] + p1[1]) / 2 - sign * uy * extra / 2
            # The top face through the line: the centre half the thickness under it.
            nz, ny = -uy, uz
            cz, cy = cz - nz * thickness / 2, cy - ny * thickness / 2
            pitch = -math.degrees(math.atan2(dy, dz))
            size = (2 * DIG_HALF_WIDTH, thickness, length)
            self.add(obj(name, tag="ground", position=(0, cy, cz), rotation=(pitch, 0, 0),
                         components=[comp("BoxCollider", size=vec(*size))],
                         children=[mesh("box", "Climb", size)]))

    # Decor --------------------------------------------------------------------------------------

    def decor(self, z0, z1, every=9.0, style="bush", seed=0):
        """Side decor in the gaps between lanes (|x| 2.0 to 2.4, no colliders)."""
        z = z0 + 2.0 + (seed % 3)
        side = -1 if seed % 2 else 1
        i = 0
        while z < z1 - 1.0:
            x = side * 2.2
            kind = style if style != "mixed" else ("bush", "rock", "flower")[i % 3]
            if kind == "bush":
                self.add(mesh("sphere", "Decor", (0.8, 0.7, 0.8), position=(x, 0.25, z), name="Bush"))
            elif kind == "rock":
                self.add(mesh("sphere", "Climb", (0.6, 0.4, 0.7), position=(x, 0.1, z), name="Rock"))
            elif kind == "flower":
                self.add(mesh("cylinder", "Trampoline", (0.25, 0.5, 0.25), position=(x, 0.25, z), name="Flower"))
            elif kind == "post":
                self.add(mesh("box", "Log", (0.15, 0.8, 0.15), position=(x, 0.4, z), name="Post"))
            side = -side
            z += every
            i += 1

    def platform_tools(self):
        """The tools the section calls for: the shoes for its ground (every section but the end
        has some), then the tools of its obstacles."""
        if self.kind == "End":
            return []
        return [SHOES] + [t for t in self.tools if t != SHOES]

    def build(self, behaviours=True):
        self.drop_close_hand_backs()
        if self.grounds:
            self.lay_ground()
            self.grounds = []
        root = {"name": self.name}
        comps = [comp("PlatformScript", toolIndicesInPlatform=self.platform_tools())] + self.components
        root["components"] = comps
        children = [obj("Exit", position=(0, self.exit_y, self.length)), obj("Entry", position=(0, 0, 0))]
        children += self.children
        root["children"] = children
        if not behaviours:
            root = strip_behaviours(root)
        return root


# Obstacle components that only the obstacle code knows; --plain leaves them out, to try the
# geometry alone.
BEHAVIOURS = {"LogInteractions", "MovingLogInteractions", "PineappleInteractions", "WallInteractions",
              "LogTrigger", "WaterInteractions", "LinearObstacle", "RotatingObject", "RandomActivator",
              "Collectable", "Fail", "LevelEndPart", "CollisionEventsSender"}


def strip_behaviours(o):
    o = dict(o)
    if "components" in o:
        o["components"] = [c for c in o["components"] if c["type"] not in BEHAVIOURS]
        if not o["components"]:
            del o["components"]
    if "children" in o:
        o["children"] = [strip_behaviours(c) for c in o["children"]]
    return o


# Coins of a launch: (z past the trampoline, height), inside every measured flight.
LAUNCH_COINS = [(-0.3, 2.2), (0.5, 3.6), (1.2, 5.4)]


# The library ---------------------------------------------------------------------------------
# Each builder returns a Section; its route says which tool carries a racer across and where the
# racer should take it, and `bound` is the time the section test allows with that route.

def start():
    s = Section("Start", 14.0, [SHOES], "start line, the racers line up at z 5.5", "Start")
    # The level puts the start 0.14 m up: its surface is 0.14 m lower, so the track runs at y 0.
    s.exit_y = -0.14
    s.ground(-10.0, 14.0, top=-0.14)
    s.add(mesh("box", "Finish", (3, 0.02, 0.3), position=(0, -0.13, 6.6), name="StartLine"))
    s.add(obj("StartArch", position=(0, -0.14, 6.6), children=[
        mesh("box", "Marker", (0.3, 3.6, 0.3), position=(-1.85, 1.8, 0), name="PostL"),
        mesh("box", "Marker", (0.3, 3.6, 0.3), position=(1.85, 1.8, 0), name="PostR"),
        mesh("box", "Finish", (4.0, 0.6, 0.2), position=(0, 3.7, 0), name="Banner")]))
    s.decor(-8.0, 14.0, every=5.0, style="post")
    return s


def end():
    s = Section("End", 8.0, [], "finish line at z 8 (the exit point), 30 m of ground after it", "End")
    s.ground(0.0, 40.0)
    fid = s.id("finish")
    cid = s.id("confetti")
    # The line reaches far up: a racer can cross it in the air, carried by a hammer's hop over a
    # wall or a trampoline's launch (up to about 24 m), and must still be counted.
    s.add(obj("Finish", id=fid, position=(0, 0, 8.0),
              components=[comp("BoxCollider", isTrigger=True, center=vec(0, 29, 0), size=vec(3, 60, 0.5)),
                          comp("CollisionEventsSender", onTriggerEnter=[call(fid, "LevelEndPart", "CharFinishedGame")]),
                          comp("LevelEndPart", EndObject=ref(cid))],
              children=[
                  mesh("box", "Finish", (3, 0.02, 0.5), position=(0, 0.01, 0), name="FinishLine"),
                  mesh("box", "Finish", (0.35, 4.2, 0.35), position=(-1.85, 2.1, 0), name="ArchL"),
                  mesh("box", "Finish", (0.35, 4.2, 0.35), position=(1.85, 2.1, 0), name="ArchR"),
                  mesh("box", "Marker", (4.05, 0.7, 0.3), position=(0, 4.3, 0), name="ArchTop"),
                  obj("Confetti", id=cid, position=(0, 4.0, 0), active=False,
                      components=[comp("ParticleSystem", duration=2, looping=True, startLifetime=[1.0, 1.8],
                                       startSpeed=[3, 6], startSize=[0.12, 0.25], startColor=[1, 0.85, 0.3, 1],
                                       gravityModifier=0.6, emissionRate=60, shape={"type": "Sphere", "radius": 0.8},
                                       maxParticles=200, simulationSpace="World", playOnAwake=True),
                                  comp("ParticleRenderer", material="Materials/Dust")],
                      children=[mesh("box", "Coin", (3.4, 0.5, 0.1), position=(0, -0.7, -0.1), name="WinnerBanner")]),
              ]))
    s.decor(0.0, 40.0, every=6.0, style="mixed", seed=1)
    return s


def ground(name, length, style, seed, coins=None):
    s = Section(name, length, [SHOES], f"plain ground, {length:g} m", "Ground")
    s.ground(0.0, length)
    s.decor(0.0, length, style=style, seed=seed)
    if coins:
        s.coin_line(*coins)
        s.about += f", coins from z {coins[0]:g} to {coins[1]:g}"
    s.route = [(-1.0, SHOES)]
    return s


def logs(name, stacks, about):
    """Log stacks: `stacks` = list of (z, rows)."""
    length = stacks[-1][0] + 1.4 + 8.0
    s = Section(name, length, [AXE], about, "Logs")
    s.ground(0.0, length)
    for z, rows in stacks:
        s.logs(z, rows)
    s.decor(0.0, length, style="rock", seed=len(stacks))
    return s


def moving_logs():
    s = Section("MovingLogs01", 20.0, [AXE], "a log stack three high that slides 0.3 m sideways and back", "Logs")
    s.ground(0.0, 20.0)
    s.logs(10.0, 3, name="MovingLogs", kind="MovingLogInteractions", sway=0.3)
    s.decor(0.0, 20.0, style="rock", seed=2)
    return s


def pineapple():
    s = Section("Pineapple01", 20.0, [AXE], "a giant pineapple 2.1 m high across the lane", "Logs")
    s.ground(0.0, 20.0)
    s.pineapple(10.0)
    s.decor(0.0, 20.0, style="flower", seed=1)
    return s


def random_logs():
    s = Section("RandomLogs01", 20.0, [AXE], "one of three obstacles drawn at start: logs two or three high, or a pineapple", "Logs")
    s.ground(0.0, 20.0)
    # Only the first variant is active in the template; the activator picks one when the level starts.
    s.log_stack(10.0, 2, name="VariantLow")
    s.log_stack(10.0, 3, name="VariantHigh", active=False)
    s.pineapple(10.0, name="VariantPineapple", route=False, active=False)
    s.axe_obstacle(10.0, 11.4)
    ids = []
    for c in s.children:
        if c["name"].startswith("Variant"):
            ids.append(ref(c["id"]))
    s.components.append(comp("RandomActivator", randomizedChildObjects=ids))
    s.decor(0.0, 20.0, style="mixed", seed=2)
    return s


def rolling_logs():
    s = Section("RollingLogs01", 30.0, [AXE], "a log stack 2.8 m high whose top logs roll at the player from the log trigger on", "Logs")
    s.ground(0.0, 30.0)
    s.rolling_logs(14.0)
    s.decor(0.0, 30.0, style="post", seed=0)
    return s


def walls(name, walls_at, about, rows=4):
    length = walls_at[-1] + 0.5 + 8.0
    s = Section(name, length, [HAMMER], about, "Walls")
    s.ground(0.0, length)
    for z in walls_at:
        s.brick_wall(z, rows)
    s.decor(0.0, length, style="bush", seed=len(walls_at))
    return s


def climb(name, height, about):
    s = Section(name, 0.0, [PICKAXE], about, "Climb")
    top1 = s.climbing_wall(8.0, height)
    s.ground(0.0, 8.0, name="Approach")
    s.length = top1 + 10.0
    s.ground(top1, s.length, name="Runout")
    s.decor(0.0, s.length, style="rock", seed=3)
    return s


def water(name, length, about):
    s = Section(name, length + 14.0, [OAR], about, "Water")
    s.ground(0.0, 7.0, name="Bank")
    s.water(7.0, 7.0 + length)
    s.ground(7.0 + length, length + 14.0, name="FarBank")
    s.decor(0.0, length + 14.0, style="mixed", seed=4)
    return s


def trampoline(name, gap, coins, about):
    length = 42.0
    s = Section(name, length, [SHOES], about, "Trampoline")
    tz = 6.0
    if gap:
        # A long run-up: a racer still in the air from the section before (a hammer's hop over
        # a wall) lands well before the trampoline, never beyond it.
        tz = 14.0
        length = 50.0
        s.length = length
        s.ground(0.0, tz + 3.0, name="RunUp")
        s.ground(tz + 14.0, length, name="Landing")
        s.fail_pit(tz + 3.0, tz + 14.0)
    else:
        s.ground(0.0, length)
    s.trampoline(tz)
    if coins:
        s.coin_arc(tz)
    s.route = [(-1.0, SHOES)]
    s.decor(0.0, length, style="flower", seed=5)
    return s


def shoes_run(name, length, about, kind, place, style, seed):
    """Ground the shoes run over, with one feature placed on it by `place(section)`."""
    s = Section(name, length, [SHOES], about, kind)
    s.ground(0.0, length)
    place(s)
    s.decor(0.0, length, style=style, seed=seed)
    s.route = [(-1.0, SHOES)]
    return s


def tool_box():
    return shoes_run("ToolBox01", 16.0, "a tool box at z 5 that puts all five tools on the buttons", "Ground",
                     lambda s: s.tool_box(5.0, [SHOES, AXE, HAMMER, PICKAXE, OAR]), "post", 1)


def bot_shoes():
    return shoes_run("FixedToolGround01", 20.0, "ground with a fixed-tool volume that puts the bots on the shoes",
                     "Ground", lambda s: s.bot_tool(3.0, SHOES, time=3.0), "bush", 2)


def gate():
    return shoes_run("Gate01", 24.0, "a gate that drops across the lane every 3 s and lifts again", "Moving",
                     lambda s: s.gate(12.0), "post", 3)


def pendulum():
    return shoes_run("Pendulum01", 24.0, "a ball swinging along the lane over z 12", "Moving",
                     lambda s: s.pendulum(12.0), "rock", 4)


def dig(name, length, slabs, about, speed=DIG_SPEED, coins=None, seed=0):
    s = Section(name, length, [SHOES], about, "Dig")
    s.ground(0.0, length)
    for slab in slabs:
        if len(slab) == 3:
            s.dig_hump(*slab, speed=speed)
        else:
            s.dig_slab(*slab, speed=speed)
    if coins:
        s.coin_line(*coins)
    s.decor(0.0, length, style="rock", seed=seed)
    s.route = [(-1.0, SHOES)]
    return s


def dig_logs():
    """A dig slab, then a log stack three high behind it."""
    s = Section("MixDigLogs01", 0.0, [SHOES], "a 12 m dig slab, then logs 2.1 m", "Dig")
    s.dig_slab(10.0, 22.0)
    end = s.logs(32.0, 3)
    s.tools.append(AXE)
    s.length = end + 8.0
    s.ground(0.0, s.length)
    s.decor(0.0, s.length, style="rock", seed=5)
    s.route = [(-1.0, SHOES)] + s.route
    return s


def mix(name, plan, about):
    """Obstacles one after the other, 8 m of ground before each: plan = list of (kind, arg)."""
    s = Section(name, 0.0, [], about, "Mix")
    z = 0.0
    ground = []
    for kind, arg in plan:
        if kind == "logs":
            ground.append((z, z + 8.0))
            z = s.logs(z + 8.0, arg)
            ground.append((z - 1.4, z))
            s.tools.append(AXE)
        elif kind == "wall":
            ground.append((z, z + 8.5))
            z = s.brick_wall(z + 8.0, arg)
            # The hammer's hop over a wall can carry a racer 8 m: room to land before the next.
            ground.append((z, z + 6.0))
            z += 6.0
            s.tools.append(HAMMER)
        elif kind == "climb":
            ground.append((z, z + 8.0))
            z = s.climbing_wall(z + 8.0, arg)
            s.tools.append(PICKAXE)
        elif kind == "water":
            ground.append((z, z + 8.0))
            s.water(z + 8.0, z + 8.0 + arg)
            z += 8.0 + arg
            s.tools.append(OAR)
    ground.append((z, z + 8.0))
    s.length = z + 8.0
    for i, (a, b) in enumerate(merge(ground)):
        s.ground(a, b, name=f"Ground{i}")
    s.decor(0.0, s.length, style="mixed", seed=len(plan))
    return s


def merge(runs):
    out = []
    for a, b in sorted(runs):
        if out and a <= out[-1][1] + 1e-6:
            out[-1] = (out[-1][0], max(out[-1][1], b))
        else:
            out.append((a, b))
    return out


def bonus(name, plan, about):
    """Bonus tracks: coins and trampolines, all on the shoes."""
    s = Section(name, 0.0, [SHOES], about, "Bonus")
    z = 0.0
    for kind, arg in plan:
        if kind == "coins":
            s.coin_line(z + 2.0, z + arg - 2.0, step=1.5)
            z += arg
        elif kind == "tramp":
            s.trampoline(z + 4.0)
            s.coin_arc(z + 4.0)
            # Coins where every racer has landed again.
            s.coin_line(z + 30.0, z + 37.0, step=1.5)
            z += 38.0
        elif kind == "run":
            z += arg
    s.ground(0.0, z)
    s.length = z
    s.route = [(-1.0, SHOES)]
    s.decor(0.0, z, style="flower", seed=len(plan))
    return s


def library():
    return [
        ground("Ground01", 20.0, "bush", 0),
        ground("Ground02", 36.0, "mixed", 1),
        ground("Ground03", 12.0, "post", 2),
        ground("Coins01", 30.0, "flower", 3, coins=(4.0, 26.0)),
        ground("Coins02", 20.0, "bush", 4, coins=(3.0, 17.0)),
        logs("Logs01", [(10.0, 2)], "a log stack two high (1.4 m)"),
        logs("Logs02", [(10.0, 3)], "a log stack three high (2.1 m)"),
        logs("Logs03", [(8.0, 2), (20.0, 3)], "two log stacks, 1.4 m then 2.1 m"),
        moving_logs(),
        pineapple(),
        random_logs(),
        rolling_logs(),
        walls("Wall01", [10.0], "a brick wall four rows high (1.2 m)"),
        walls("Wall02", [8.0, 20.0], "two brick walls 12 m apart"),
        walls("Wall03", [10.0], "a brick wall five rows high (1.5 m)", rows=5),
        climb("Climb01", 4.0, "a climbing wall 4 m high"),
        climb("Climb02", 5.0, "a climbing wall 5 m high"),
        water("Water01", 20.0, "20 m of water between two banks"),
        water("Water02", 36.0, "36 m of water between two banks"),
        trampoline("Trampoline01", False, False, "a trampoline at z 6 and 36 m of landing"),
        trampoline("TrampolineGap01", True, False, "a trampoline at z 14 over an 11 m gap with a fail volume in the pit"),
        tool_box(),
        bot_shoes(),
        gate(),
        pendulum(),
        mix("MixLogsWall01", [("logs", 2), ("wall", 4)], "logs 1.4 m, then a brick wall"),
        mix("MixWallClimb01", [("wall", 4), ("climb", 4.0)], "a brick wall, then a climbing wall"),
        mix("MixWaterLogs01", [("water", 16.0), ("logs", 3)], "16 m of water, then logs 2.1 m"),
        mix("MixClimbWater01", [("climb", 4.0), ("water", 20.0)], "a climbing wall, then 20 m of water"),
        mix("MixAll01", [("logs", 2), ("wall", 4), ("climb", 4.0), ("water", 16.0)],
            "logs, a brick wall, a climbing wall and water"),
        dig("DigTunnel01", 30.0, [(10.0, 22.0)], "a 12 m dig slab that a digger cuts a trench through at 6 m/s"),
        dig("DigTunnel02", 44.0, [(10.0, 20.0), (28.0, 38.0, 0.8)],
            "two 10 m dig slabs, a digger each at 5 m/s, the second climbing 0.8 m and down; coins",
            speed=5.0, coins=(12.0, 36.0), seed=2),
        dig_logs(),
        bonus("BonusCoins01", [("coins", 40.0)], "a 40 m coin run"),
        bonus("BonusTrampoline01", [("coins", 16.0), ("tramp", 0), ("coins", 16.0)],
              "coins, a trampoline with a coin arc, coins"),
        bonus("BonusArc01", [("tramp", 0), ("tramp", 0)], "two trampolines with coin arcs"),
    ]


# The tutorials: the level that first calls for a tool teaches it. A tutorial stretch is a few
# metres of ground laid in the matrix row just before the tool's first obstacle; its volume, across
# the lane at its end, starts the tutorial when the player's racer runs in (bots pass through), and
# puts the level's own tools on the buttons again, so that the row does not change.
TUTORIAL_LENGTH = 3.0
TUTORIAL_AT = 2.5
# The tutorial names its tools like ToolType; by name here, so that no number can be mistaken.
TUTORIAL_ENUM = {SHOES: "Shoes", AXE: "Axe", HAMMER: "Hammer", PICKAXE: "Pickaxe", OAR: "Oar"}
TUTORIALS = [("TutorialAxe01", AXE), ("TutorialHammer01", HAMMER), ("TutorialPickaxe01", PICKAXE),
             ("TutorialOar01", OAR)]
TUTORIAL_ROWS = 9  # tutorials only in the first rows of the matrix, never in later levels


def tutorial_unit(tool):
    return TOOL_NAMES[tool].capitalize() + "Tutorial"


def tutorial(name, tool):
    s = Section(name, TUTORIAL_LENGTH, [SHOES],
                f"{TUTORIAL_LENGTH:g} m of ground, then a volume that teaches the {TOOL_NAMES[tool]} to the player",
                "Tutorial")
    s.ground(0.0, TUTORIAL_LENGTH)
    s.add(obj("Tutorial", position=(0, 1.5, TUTORIAL_AT),
              components=[comp("BoxCollider", isTrigger=True, size=vec(3, 3, 1)),
                          comp("Tutorial", toolsList=[SHOES, tool], tutorial=TUTORIAL_ENUM[tool])]))
    s.route = [(-1.0, SHOES)]
    return s


def tutorials():
    return [tutorial(name, tool) for name, tool in TUTORIALS]


def check_tutorials():
    """Each tutorial teaches in the first rows only, right before an obstacle of its tool, in a
    level whose tools are exactly the shoes and that tool (its volume shows those buttons)."""
    units = {tutorial_unit(tool): tool for _, tool in TUTORIALS}
    unit_tools = {"Logs": AXE, "Walls": HAMMER, "Climb": PICKAXE, "Water": OAR}
    for i, row in enumerate(MATRIX):
        names = [cell.rpartition("/")[2] for cell in row]
        for k, name in enumerate(names):
            if name not in units:
                continue
            tool = units[name]
            if i >= TUTORIAL_ROWS:
                sys.exit(f"make-sections: matrix row {i} teaches the {TOOL_NAMES[tool]}: tutorials belong in rows 0-{TUTORIAL_ROWS - 1}")
            if k + 1 >= len(names) or unit_tools.get(names[k + 1]) != tool:
                sys.exit(f"make-sections: matrix row {i}: {name} is not followed by an obstacle of the {TOOL_NAMES[tool]}")
            others = {unit_tools[n] for n in names if n in unit_tools}
            if others != {tool}:
                sys.exit(f"make-sections: matrix row {i}: {name} shows the shoes and the {TOOL_NAMES[tool]}, "
                         f"but the row calls for {sorted(TOOL_NAMES[t] for t in others)}")


# Crossing time of each section with its route's tools, entry to exit, as the section test
# measured it (seconds); the test allows BOUND_FACTOR times that plus BOUND_EXTRA.
PAR = {
    "Ground01": 1.32, "Ground02": 2.38, "Ground03": 0.78, "Coins01": 1.98, "Coins02": 1.32,
    "Logs01": 1.58, "Logs02": 1.63, "Logs03": 3.13, "MovingLogs01": 1.72, "Pineapple01": 1.38,
    "RandomLogs01": 1.67, "RollingLogs01": 2.25, "Wall01": 1.3, "Wall02": 2.43, "Wall03": 1.32,
    "Climb01": 3.45, "Climb02": 3.95, "Water01": 2.1, "Water02": 3.0, "Trampoline01": 6.02,
    "TrampolineGap01": 6.6, "ToolBox01": 1.05, "FixedToolGround01": 1.32, "Gate01": 1.58,
    "Pendulum01": 2.1, "MixLogsWall01": 4.2, "MixWallClimb01": 4.7, "MixWaterLogs01": 3.2,
    "MixClimbWater01": 5.0, "MixAll01": 8.25, "BonusCoins01": 2.65, "BonusTrampoline01": 7.37,
    "BonusArc01": 10.5, "DigTunnel01": 2.9, "DigTunnel02": 5.02, "MixDigLogs01": 5.33,
}
BOUND_FACTOR = 1.5
BOUND_EXTRA = 1.0

# The level generator ---------------------------------------------------------------------------
# Units hand out their sections in order, then at random; modules give a unit a colour and the
# level-index intervals in which a pattern may draw it; patterns draw one of their modules.

UNITS = {
    "Ground":      ["Ground01", "Ground02", "Ground03", "Coins01", "FixedToolGround01", "Coins02"],
    "Logs":        ["Logs01", "Logs02", "Logs03", "Pineapple01", "RandomLogs01", "RollingLogs01", "MovingLogs01"],
    "Walls":       ["Wall01", "Wall02", "Wall03"],
    "Climb":       ["Climb01", "Climb02"],
    "Water":       ["Water01", "Water02"],
    "Trampoline":  ["Trampoline01"],
    # The gap on normal tracks only right after plain ground: after a brick wall, a hammer's hop
    # can carry a racer over the trampoline into the pit.
    "Gap":         ["TrampolineGap01"],
    "Moving":      ["Gate01", "Pendulum01"],
    "Mix":         ["MixLogsWall01", "MixWallClimb01", "MixWaterLogs01", "MixClimbWater01", "MixAll01"],
    "ToolBox":     ["ToolBox01"],
    "Dig":         ["DigTunnel01", "DigTunnel02", "MixDigLogs01"],
    "Bonus":       ["BonusCoins01", "BonusTrampoline01", "BonusArc01"],
    "BonusCoins":  ["Coins01", "Coins02"],
    # The short breathers of the late levels: 12 m and 20 m of ground.
    "ShortGround": ["Ground03", "Coins02"],
}

# Sections a unit hands out once, in its ordered run, but never at random afterwards.
NOT_RANDOM = {"Ground": {"FixedToolGround01"}}

# Colours of the matrix view: one per kind of stretch.
MODULES = {
    # name: (unit, intervals of level index, colour)
    "Ground":     ("Ground", [[0, 39]], [0.55, 0.8, 0.45, 1]),
    "Logs":       ("Logs", [[0, 39]], [0.72, 0.47, 0.25, 1]),
    "Walls":      ("Walls", [[1, 39]], [0.9, 0.42, 0.31, 1]),
    "Climb":      ("Climb", [[3, 39]], [0.72, 0.65, 0.55, 1]),
    "Water":      ("Water", [[5, 39]], [0.31, 0.76, 0.97, 1]),
    "Trampoline": ("Trampoline", [[0, 39]], [1.0, 0.36, 0.64, 1]),
    "Gap":        ("Gap", [[0, 39]], [0.2, 0.2, 0.5, 1]),
    "Moving":     ("Moving", [[10, 39]], [0.56, 0.49, 0.91, 1]),
    "Mix":        ("Mix", [[15, 39]], [0.4, 0.4, 0.4, 1]),
    "ToolBox":    ("ToolBox", [[20, 39]], [0.85, 0.85, 0.3, 1]),
    "Dig":        ("Dig", [[10, 39]], [0.64, 0.42, 0.26, 1]),
    "Bonus":      ("Bonus", [[0, 39]], [1.0, 0.81, 0.2, 1]),
    "BonusCoins": ("BonusCoins", [[0, 39]], [1.0, 0.9, 0.5, 1]),
    "ShortGround": ("ShortGround", [[20, 39]], [0.45, 0.7, 0.38, 1]),
}

# One unit and module per tutorial, handed out in the first rows only; a tutorial stretch is
# crossed like ground (the slowed moment comes after its volume, in the next section).
PAR.update({name: 0.22 for name, _ in TUTORIALS})
# One unit and module per tutorial, handed out in the first rows only.
UNITS.update({tutorial_unit(tool): [name] for name, tool in TUTORIALS})
NOT_RANDOM.update({tutorial_unit(tool): {name} for name, tool in TUTORIALS})
MODULES.update({tutorial_unit(tool): (tutorial_unit(tool), [[0, TUTORIAL_ROWS - 1]], [0.3, 0.85, 0.8, 1])
                for _, tool in TUTORIALS})

PATTERNS = {
    # Any obstacle the level index allows: logs from the start, walls from level 2, climbing
    # walls from 4, water from 6, mixes from 16.
    "Obstacle":    ["Logs", "Walls", "Climb", "Water", "Mix"],
    # A breather between obstacles: ground, a trampoline or a moving obstacle (from level 11), or
    # a dig slab (from level 11).
    "Breather":    ["Ground", "Trampoline", "Moving", "Dig"],
    # Bonus stretches.
    "Bonus":       ["Bonus", "BonusCoins", "Gap"],
    # A short breather for the late levels (from level 21): a short stretch of ground or a
    # moving obstacle, so the obstacles come closer together.
    "Short":       ["ShortGround", "Moving"],
}

U, M, P = "Matrix/Units/", "Matrix/Modules/", "Matrix/Patterns/"

# The matrix: row n is level n of the list (level count n). Cells are units (U), modules (M) or
# patterns (P). Rows 4, 9, 14, ... are played as bonus levels: short coin and trampoline tracks.
BONUS_ROW = [U + "Bonus", P + "Bonus", U + "Bonus"]
MATRIX = [
    # One tool besides the shoes.
    [U + "Ground", U + "AxeTutorial", U + "Logs", U + "Ground"],                      # 0 axe
    [U + "Ground", U + "HammerTutorial", U + "Walls", U + "Ground"],                  # 1 hammer
    [U + "Ground", U + "Logs", U + "Trampoline", U + "Walls"],                        # 2 axe, hammer
    [U + "Ground", U + "PickaxeTutorial", U + "Climb", U + "Ground"],                 # 3 pickaxe
    BONUS_ROW,                                                                        # 4
    [U + "Ground", U + "OarTutorial", U + "Water", U + "Ground"],                     # 5 oar
    [U + "Logs", U + "Ground", U + "Gap", U + "Climb", U + "Logs"],                   # 6 axe, pickaxe, a pit
    [U + "Walls", U + "Trampoline", U + "Water", U + "Ground"],                       # 7 hammer, oar
    [U + "Ground", U + "Logs", U + "Walls", U + "Climb"],                             # 8 three tools
    BONUS_ROW,                                                                        # 9
    # Three or four tools, five to seven sections; four racers from here on. A trampoline over a
    # pit (the fail volume for the player) comes after ground only, never straight after a wall,
    # whose hammer's hop could carry a racer over the trampoline into the pit.
    [U + "Ground", U + "Gap", U + "Dig", U + "Water", U + "Logs", U + "Moving", U + "Walls"],  # 10 dig, pit
    [U + "Logs", U + "Climb", P + "Breather", U + "Water", U + "Ground", U + "Logs"],  # 11
    [U + "Ground", U + "Walls", U + "Logs", P + "Breather", U + "Climb", U + "Water"],  # 12
    [U + "Water", U + "Dig", U + "Climb", U + "Walls", U + "Logs", U + "Ground", U + "Gap"],  # 13 pit
    BONUS_ROW,                                                                        # 14
    # Four and five tools, six and seven sections.
    [U + "Ground", U + "Logs", U + "Water", U + "Dig", U + "Walls", U + "Climb"],               # 15
    [U + "Ground", U + "Gap", U + "Mix", P + "Obstacle", P + "Breather", U + "Water", P + "Obstacle"],  # 16 pit
    [U + "Logs", U + "Dig", U + "Climb", U + "Water", P + "Obstacle", U + "Walls"],             # 17
    [U + "Ground", P + "Obstacle", U + "Mix", P + "Obstacle", P + "Breather", P + "Obstacle"],  # 18
    BONUS_ROW,                                                                        # 19
    # All five tools in seven sections; past level 20 the obstacles come closer (short breathers
    # through the pattern `Short`) and the bots run faster (LevelManager.botSpeedPerLevel).
    [U + "ToolBox", U + "Logs", U + "Walls", U + "Climb", U + "Water", P + "Obstacle", P + "Breather"],  # 20
    [U + "Ground", U + "Gap", U + "Mix", P + "Obstacle", U + "Moving", P + "Obstacle", P + "Obstacle"],  # 21 pit
    [U + "Water", P + "Obstacle", P + "Breather", U + "Mix", P + "Obstacle", P + "Obstacle", P + "Obstacle"],  # 22
    [U + "Ground", U + "Climb", P + "Obstacle", P + "Short", U + "Mix", P + "Obstacle", U + "Walls"],  # 23
    BONUS_ROW,                                                                        # 24
    [U + "ToolBox", P + "Obstacle", U + "Mix", P + "Short", P + "Obstacle", P + "Obstacle", U + "Logs"],  # 25
    [U + "Ground", U + "Gap", U + "Mix", P + "Obstacle", P + "Short", P + "Obstacle", P + "Obstacle"],  # 26 pit
    [P + "Obstacle", U + "Water", P + "Obstacle", U + "Moving", P + "Obstacle", U + "Mix", P + "Obstacle"],  # 27
    [U + "Ground", P + "Obstacle", P + "Obstacle", U + "Mix", P + "Short", P + "Obstacle", P + "Obstacle"],  # 28
    BONUS_ROW,                                                                        # 29
    [U + "ToolBox", U + "Mix", P + "Obstacle", P + "Obstacle", P + "Short", U + "Mix", P + "Obstacle"],  # 30
    [U + "Ground", U + "Gap", P + "Obstacle", U + "Moving", P + "Obstacle", U + "Mix", P + "Obstacle"],  # 31 pit
    [P + "Obstacle", U + "Mix", P + "Obstacle", P + "Short", P + "Obstacle", U + "Mix", P + "Obstacle"],  # 32
    [P + "Obstacle", U + "Mix", P + "Obstacle", P + "Obstacle", U + "Moving", P + "Obstacle", U + "Mix"],  # 33
    BONUS_ROW,                                                                        # 34
    [U + "ToolBox", P + "Obstacle", U + "Mix", P + "Obstacle", P + "Obstacle", U + "Mix", P + "Obstacle"],  # 35
    [U + "Ground", U + "Gap", U + "Mix", P + "Short", P + "Obstacle", U + "Mix", P + "Obstacle"],  # 36 pit
    [U + "Mix", P + "Obstacle", P + "Obstacle", U + "Mix", P + "Obstacle", P + "Short", U + "Mix"],  # 37
    [P + "Obstacle", U + "Mix", P + "Obstacle", U + "Mix", P + "Obstacle", P + "Obstacle", U + "Mix"],  # 38
    BONUS_ROW,                                                                        # 39
]

# Endless play past the list draws from the hardest normal rows (never a bonus row).
RANDOM_LEVEL_INTERVALS = [[20, 23], [25, 28], [30, 33], [35, 38]]
# A bonus level past the list (every fifth count) is drawn from the bonus rows, so that it keeps
# its short coin and trampoline track.
RANDOM_BONUS_LEVEL_INTERVALS = [[i, i] for i in range(len(MATRIX)) if (i + 1) % 5 == 0]

LEVEL_SHELLS = [f"Level{i:02d}" for i in range(1, 13)]
BONUS_SHELLS = [f"Bonus{i:02d}" for i in range(1, 7)]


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
        if all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in value) or \
                all(isinstance(v, str) for v in value) and sum(len(v) for v in value) < 60:
            return "[" + ", ".join(json.dumps(v, ensure_ascii=False) for v in value) + "]"
        if all(isinstance(v, dict) and set(v) == {"ref"} for v in value) and len(value) <= 6:
            return "[" + ", ".join(json.dumps(v, ensure_ascii=False) for v in value) + "]"
        items = [inner + dumps(v, indent + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    if isinstance(value, dict) and set(value) == {"ref"}:
        return json.dumps(value)
    return json.dumps(value, ensure_ascii=False)


class Writer:
    def __init__(self, check):
        self.check = check
        self.stale = []
        self.written = set()

    def write(self, relative, data):
        path = os.path.join(ROOT, relative)
        text = dumps(data) + "\n"
        self.written.add(os.path.normpath(path))
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        # Same data is left alone, however the level-list build formatted it.
        if old is not None and (old == text or json.loads(old) == json.loads(text)):
            return
        if self.check:
            self.stale.append(relative)
            return
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, path)

    def prune(self, folder):
        """Removes files of a generated folder that the tables no longer make."""
        base = os.path.join(ROOT, folder)
        if not os.path.isdir(base):
            return
        for name in sorted(os.listdir(base)):
            path = os.path.normpath(os.path.join(base, name))
            if name.endswith(".json") and path not in self.written:
                if self.check:
                    self.stale.append(os.path.join(folder, name) + " (no longer made)")
                else:
                    os.remove(path)


def load_json(relative):
    path = os.path.join(ROOT, relative)
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def unit_asset(name, sections, existing):
    keep = NOT_RANDOM.get(name, set())
    asset = {"type": "LevelUnit",
             "unitPrefabs": [{"isRandomizable": s not in keep, "prefab": "Sections/" + s} for s in sections],
             "levelModule": M + name, "index": 0, "beforeGameObject": None}
    # The build's draw state is kept as the last build left it.
    if existing:
        for key in ("index", "beforeGameObject"):
            if key in existing:
                asset[key] = existing[key]
    return asset


def module_asset(name, existing):
    unit, intervals, colour = MODULES[name]
    asset = {"type": "LevelModule", "multiplier": 1, "levelUnit": U + unit,
             "moduleSpawnableIntervals": intervals, "moduleColorOnMatrix": colour}
    if existing and "multiplier" in existing:
        asset["multiplier"] = existing["multiplier"]
    return asset


def track(sections, existing):
    by_kind = {}
    for s in sections:
        if s.kind not in ("Start", "End", "Tutorial"):
            by_kind.setdefault(s.kind, []).append("Sections/" + s.name)
    pool_names = {"Ground": "PoolTypeA", "Logs": "PoolTypeB", "Walls": "PoolTypeC", "Climb": "PoolTypeD",
                  "Water": "PoolTypeE", "Mix": "Deneme", "Bonus": "Bonus", "Trampoline": "Pool0Level",
                  "Moving": "Pool1to5Level", "Dig": "Pool10to15Level"}
    pools = [{"name": pool_names[k], "Objects": v} for k, v in by_kind.items()]
    holders = []
    for row in MATRIX:
        holder = {}
        for i in range(7):
            holder[f"element{i}"] = row[i] if i < len(row) else None
        holders.append(holder)
    holder_fields = {"canChangeColor": False, "levels": [], "levelToInsert": None, "insertionIndex": 0,
                     "levelsToKeep": [], "randomLevelIntervals": RANDOM_LEVEL_INTERVALS,
                     "randomBonusLevelIntervals": RANDOM_BONUS_LEVEL_INTERVALS,
                     "shouldRecreate": True, "repeatTime": 1}
    # The built level list (and a level waiting to be inserted) belong to the build: kept as is.
    if existing:
        for c in existing.get("components", []):
            if c.get("type") == "LevelMatrixHolder":
                for key in ("levels", "levelToInsert", "insertionIndex"):
                    if key in c.get("fields", {}):
                        holder_fields[key] = c["fields"][key]
    return {"name": "Track", "components": [
        comp("ProceduralPool", Pools=pools, Start="Sections/Start", End="Sections/End"),
        comp("LevelMatrixManager", holders=holders),
        comp("LevelMatrixHolder", **holder_fields),
        comp("CollectableManager", collectableValue=COIN_VALUE),
    ]}


def shell(name):
    return {"name": name,
            "components": [comp("LevelScript", _levelRoadParent=ref("road"), _levelIsDone=False)],
            "children": [{"name": "Road", "id": "road"}]}


def routes(sections):
    out = []
    for s in sections:
        out.append({"name": s.name, "tools": s.platform_tools(), "length": r4(s.length), "about": s.about,
                    "route": [[r4(z), t] for z, t in sorted(s.route)],
                    "obstacles": [[r4(a), r4(b), t] for a, b, t in s.obstacles],
                    "ceilings": [[r4(a), r4(b), r4(y)] for a, b, y in s.ceilings],
                    "par": PAR.get(s.name, 0.0),
                    "bound": r4(PAR[s.name] * BOUND_FACTOR + BOUND_EXTRA) if s.name in PAR else 30.0})
    return out


def check_tool_index():
    """The sections' tool numbers are read by the game's tool index: a table here that says
    otherwise would put every obstacle's tool on the wrong button."""
    path = os.path.join(ROOT, TOOL_INDEX_HEADER)
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        sys.exit(f"make-sections: cannot read {TOOL_INDEX_HEADER}: {e.strerror}")
    header = {name: int(value) for name, value in re.findall(r"inline constexpr int (\w+) = (\d+);", text)}
    listed = re.search(r"Names = \{([^}]*)\}", text)
    header_names = re.findall(r'"(\w+)"', listed.group(1)) if listed else None
    ours = {"Shoes": SHOES, "Axe": AXE, "Hammer": HAMMER, "Pickaxe": PICKAXE, "Oar": OAR, "Count": len(TOOL_NAMES)}
    problems = []
    for name, value in ours.items():
        if name not in header:
            problems.append(f"{name} is not defined there")
        elif header[name] != value:
            problems.append(f"{name} is {header[name]} there, {value} here")
    if header_names is None:
        problems.append("its Names list is missing")
    elif header_names != TOOL_NAMES:
        problems.append(f"its Names are {header_names}, here {TOOL_NAMES}")
    if problems:
        sys.exit(f"make-sections: the tool table disagrees with {TOOL_INDEX_HEADER}: " + "; ".join(problems))


def validate(sections):
    check_tool_index()
    names = {s.name for s in sections}
    for unit, members in UNITS.items():
        for m in members:
            if m not in names:
                sys.exit(f"make-sections: unit {unit} names a section {m} that the library does not make")
    for name, (unit, _, _) in MODULES.items():
        if unit not in UNITS:
            sys.exit(f"make-sections: module {name} wraps an unknown unit {unit}")
    for name, mods in PATTERNS.items():
        for m in mods:
            if m not in MODULES:
                sys.exit(f"make-sections: pattern {name} names an unknown module {m}")
    for i, row in enumerate(MATRIX):
        if len(row) > 7:
            sys.exit(f"make-sections: matrix row {i} has {len(row)} cells, at most 7")
        for cell in row:
            kind, _, name = cell.rpartition("/")
            table = {U[:-1]: UNITS, M[:-1]: MODULES, P[:-1]: PATTERNS}[kind]
            if name not in table:
                sys.exit(f"make-sections: matrix row {i} names an unknown entry {cell}")
            if kind + "/" == P:
                eligible = [m for m in PATTERNS[name] if any(a <= i <= b for a, b in MODULES[m][1])]
                if not eligible:
                    sys.exit(f"make-sections: matrix row {i}: pattern {name} has no module for level index {i}")
    for a, b in RANDOM_LEVEL_INTERVALS:
        for i in range(a, b + 1):
            if (i + 1) % 5 == 0:
                sys.exit(f"make-sections: randomLevelIntervals [{a}, {b}] holds the bonus row {i}")
    for a, b in RANDOM_BONUS_LEVEL_INTERVALS:
        for i in range(a, b + 1):
            if (i + 1) % 5 != 0:
                sys.exit(f"make-sections: randomBonusLevelIntervals [{a}, {b}] holds the normal row {i}")
    if len(names) != len(sections):
        sys.exit("make-sections: two sections share a name")
    check_tutorials()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="report files that differ from the tables, write nothing")
    parser.add_argument("--plain", metavar="DIR",
                        help="write only the sections, without obstacle behaviours, into DIR (to try the geometry)")
    args = parser.parse_args()

    sections = [start(), end()] + library() + tutorials()
    validate(sections)

    if args.plain:
        os.makedirs(args.plain, exist_ok=True)
        for s in sections:
            with open(os.path.join(args.plain, s.name + ".json"), "w", encoding="utf-8") as f:
                f.write(dumps(s.build(behaviours=False)) + "\n")
        return 0

    w = Writer(args.check)
    for s in sections:
        w.write(f"Resources/Sections/{s.name}.json", s.build())
    for name, members in UNITS.items():
        w.write(f"Resources/Matrix/Units/{name}.json", unit_asset(name, members, load_json(f"Resources/Matrix/Units/{name}.json")))
    for name in MODULES:
        w.write(f"Resources/Matrix/Modules/{name}.json", module_asset(name, load_json(f"Resources/Matrix/Modules/{name}.json")))
    for name, mods in PATTERNS.items():
        w.write(f"Resources/Matrix/Patterns/{name}.json", {"type": "PatternType", "levelModules": [M + m for m in mods]})
    w.write("Resources/Session/Track.json", track(sections, load_json("Resources/Session/Track.json")))
    for name in LEVEL_SHELLS:
        w.write(f"Resources/Levels/{name}.json", shell(name))
    for name in BONUS_SHELLS:
        w.write(f"Resources/Bonus/{name}.json", shell(name))
    w.write("tests/content/SectionRoutes.json", routes(sections))
    for folder in ("Resources/Sections", "Resources/Matrix/Units", "Resources/Matrix/Modules", "Resources/Matrix/Patterns"):
        w.prune(folder)
    if args.check:
        if w.stale:
            print("make-sections: out of date:\n  " + "\n  ".join(w.stale))
            return 1
        print("make-sections: every file is up to date")
    return 0


if __name__ == "__main__":
    sys.exit(main())
