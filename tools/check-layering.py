#!/usr/bin/env python3
"""Checks the layering of the C++ tree: only platform/ talks to the third-party C libraries, and
platform/ includes no game code.

    python3 tools/check-layering.py          (checks this checkout; exit 1 on a violation)

- SDL, OpenGL/epoxy, Bullet, OpenAL, SQLite, curl and FreeType headers are included in
  platform/ only; Clipper (polyclipping/clipper.hpp) in platform/ and digging/ only. Every other
  C++ file is checked: the game folders, app/, tests/ and bench/.
- A file in platform/ includes nothing from a game folder, app/, tests/ or bench/.
Each violation is printed as file:line, then the include.

    python3 tools/check-layering.py --compile-commands build/compile_commands.json

checks a configured build instead: no file outside platform/ is compiled with a third-party
include folder (only the checkout, glm, nlohmann-json, GoogleTest and Google Benchmark, which
live in the system's default folders).
"""
import argparse
import json
import os
import shlex
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# Include targets of each library, by its own folder or file names (FreeType's FT_*_H macros too).
THIRD_PARTY = [
    ("SDL", re.compile(r"^SDL2?/|^SDL[_.]|^SDL$")),
    ("OpenGL", re.compile(r"^(GL|GLES\d*|EGL|KHR)/|^epoxy/")),
    ("Bullet", re.compile(r"^(bullet/|btBullet|BulletCollision/|BulletDynamics/|BulletSoftBody/|LinearMath/)")),
    ("OpenAL", re.compile(r"^AL/")),
    ("SQLite", re.compile(r"^sqlite3(ext)?\.h$")),
    ("curl", re.compile(r"^curl/")),
    ("FreeType", re.compile(r"^(ft2build\.h$|freetype2?/|FT_[A-Z0-9_]+_H$)")),
]
CLIPPER = re.compile(r"^(polyclipping/|clipper\.hpp$)")
GAME_FOLDERS = {"core", "session", "level", "racers", "obstacles", "digging", "themes", "pooling", "sound",
                "analytics", "app", "tests", "bench"}
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:<([^>]+)>|"([^"]+)"|([A-Z][A-Z0-9_]*))')


def cpp_files():
    """Every .cpp and .h under the checkout, outside build folders (any folder holding a
    CMakeCache.txt, or named build*) and hidden folders."""
    for folder, dirs, files in os.walk(ROOT):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.startswith("build")
                         and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt")))
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield os.path.relpath(os.path.join(folder, name), ROOT).replace(os.sep, "/")


def top(relative):
    return relative.split("/", 1)[0]


def game_target(relative, target):
    """The checkout path a quoted include names when it lies in a game folder, else None:
    first next to the including file, then from the checkout root (as the build's -I)."""
    for base in (os.path.dirname(relative), ""):
        candidate = os.path.normpath(os.path.join(base, target)).replace(os.sep, "/")
        if candidate.startswith("../"):
            continue
        if os.path.exists(os.path.join(ROOT, candidate)) or base == "":
            return candidate if top(candidate) in GAME_FOLDERS else None
    return None


def violations(relative):
    folder = top(relative)
    with open(os.path.join(ROOT, relative), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1) or m.group(2) or m.group(3)
            if folder != "platform":
                for library, pattern in THIRD_PARTY:
                    if pattern.search(target):
                        yield number, line.strip(), f"{library} outside platform/"
                if CLIPPER.search(target) and folder != "digging":
                    yield number, line.strip(), "Clipper outside platform/ and digging/"
            elif m.group(2) and game_target(relative, target):
                yield number, line.strip(), f"platform/ includes game code ({top(game_target(relative, target))}/)"


def include_folders(command):
    words = shlex.split(command)
    for i, word in enumerate(words):
        for flag in ("-isystem", "-I", "-iquote", "-idirafter"):
            if word == flag and i + 1 < len(words):
                yield words[i + 1]
            elif word.startswith(flag) and len(word) > len(flag):
                yield word[len(flag):]


def check_compile_commands(path):
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)
    found = 0
    for entry in entries:
        relative = os.path.relpath(entry["file"], ROOT).replace(os.sep, "/")
        if relative.startswith("../") or top(relative) == "platform":
            continue
        command = entry.get("command") or shlex.join(entry.get("arguments", []))
        for folder in include_folders(command):
            full = os.path.normpath(os.path.join(entry.get("directory", ROOT), folder))
            if full == ROOT or full.startswith(ROOT + os.sep):
                continue
            print(f"{relative}: compiled with {folder} (third-party include folders are for platform/ only)")
            found += 1
    if found:
        print(f"check-layering: {found} include folder(s) reach code outside platform/")
        return 1
    print(f"check-layering: {len(entries)} compile commands, no third-party include folder outside platform/")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--compile-commands", metavar="FILE", help="check the include folders of a configured build")
    args = parser.parse_args()
    if args.compile_commands:
        return check_compile_commands(args.compile_commands)
    found = 0
    checked = 0
    for relative in cpp_files():
        checked += 1
        for number, include, why in violations(relative):
            print(f"{relative}:{number}: {include}  ({why})")
            found += 1
    if found:
        print(f"check-layering: {found} include(s) break the layering "
              "(third-party headers only in platform/, no game code in platform/)")
        return 1
    print(f"check-layering: {checked} files, the layering holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
