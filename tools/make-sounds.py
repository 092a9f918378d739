#!/usr/bin/env python3
"""Synthesises the game's short sound effects into Resources/Sounds/ (22.05 kHz, 16-bit mono).

Every run writes the same bytes: noise comes from a generator seeded per file (Python's string
seeding, the same on every machine) and the samples are rounded to 16 bits. Files are named after
the sound key and the variation number, e.g. CoinPickUp1.wav. Run from anywhere:
    tools/make-sounds.py [output folder]
    tools/make-sounds.py --check [folder]    (fails when a WAV differs from what this script makes;
                                              writes nothing)
"""
import argparse
import io
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def seconds(n):
    return int(round(n * RATE))


def tone(freq, length, decay, phase=0.0, sweep=0.0):
    """A sine with an exponential decay (time constant `decay` s); `sweep` multiplies the
    frequency by (1 + sweep) over the length."""
    out, ph = [], phase
    for i in range(seconds(length)):
        t = i / RATE
        f = freq * (1.0 + sweep * t / length)
        ph += 2 * math.pi * f / RATE
        out.append(math.sin(ph) * math.exp(-t / decay))
    return out


def noise(rng, length, decay, attack=0.0):
    out = []
    for i in range(seconds(length)):
        t = i / RATE
        env = math.exp(-t / decay)
        if attack > 0 and t < attack:
            env *= t / attack
        out.append((rng.random() * 2 - 1) * env)
    return out


def lowpass(samples, cutoff):
    a = 1 - math.exp(-2 * math.pi * cutoff / RATE)
    y, out = 0.0, []
    for x in samples:
        y += a * (x - y)
        out.append(y)
    return out


def bandpass(samples, centre, q, centre_end=None):
    """A resonant band-pass (biquad) whose centre may glide to `centre_end`."""
    out = []
    x1 = x2 = y1 = y2 = 0.0
    n = len(samples)
    for i, x in enumerate(samples):
        c = centre if centre_end is None else centre + (centre_end - centre) * i / max(n - 1, 1)
        w = 2 * math.pi * c / RATE
        alpha = math.sin(w) / (2 * q)
        b0, b2 = alpha, -alpha
        a0, a1, a2 = 1 + alpha, -2 * math.cos(w), 1 - alpha
        y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def mix(*parts):
    length = max(len(p) for _, p in parts)
    out = [0.0] * length
    for gain, p in parts:
        for i, v in enumerate(p):
            out[i] += gain * v
    return out


def delayed(samples, delay):
    return [0.0] * seconds(delay) + samples


def finish(samples, peak=0.7):
    """Short fades against clicks, then scaled to the peak level."""
    n = len(samples)
    fade_in, fade_out = seconds(0.002), seconds(0.015)
    for i in range(min(fade_in, n)):
        samples[i] *= i / fade_in
    for i in range(min(fade_out, n)):
        samples[n - 1 - i] *= i / fade_out
    top = max(abs(v) for v in samples) or 1.0
    return [v * peak / top for v in samples]


def hammer_wall(rng, v):
    length = 0.32 + 0.04 * v
    thud = tone(85 + 10 * v, length, 0.09, sweep=-0.3)
    crack = bandpass(noise(rng, length, 0.05), 1400 + 300 * v, 1.2)
    rubble = delayed(bandpass(noise(rng, length - 0.06, 0.08), 2600, 2.0), 0.06)
    return mix((1.0, thud), (2.5, crack), (1.2, rubble))


def hammer_default(rng, v):
    base = 480 * (1 + 0.06 * v)
    length = 0.26
    partials = [(1.0, tone(base, length, 0.09)), (0.6, tone(base * 2.76, length, 0.05)),
                (0.35, tone(base * 5.4, length, 0.03))]
    knock = lowpass(noise(rng, 0.03, 0.01), 2500)
    return mix(*partials, (1.5, knock))


def shoe_ground(rng, v):
    length = 0.08 + 0.015 * v
    step = lowpass(noise(rng, length, 0.025), 700 + 150 * v)
    body = tone(120 + 15 * v, length, 0.03)
    return mix((3.0, step), (0.6, body))


def water_splash(rng, v):
    length = 0.42 + 0.05 * v
    splash = bandpass(noise(rng, length, 0.14, attack=0.01), 2600 + 200 * v, 0.8, 900)
    drops = []
    for k in range(5):
        drops.append((0.25, delayed(tone(900 + rng.random() * 900, 0.08, 0.02, sweep=0.6), 0.08 + 0.06 * k)))
    return mix((1.0, splash), *drops)


def pickaxe(rng, v):
    base = 1750 * (1 + 0.05 * v)
    length = 0.22
    ring = mix((1.0, tone(base, length, 0.06)), (0.5, tone(base * 1.52, length, 0.04)),
               (0.3, tone(base * 2.33, length, 0.025)))
    chip = bandpass(noise(rng, 0.05, 0.012), 4000, 1.5)
    return mix((1.0, ring), (1.4, chip))


def oar_ground(rng, v):
    length = 0.16
    knock = mix((1.0, tone(210 + 20 * v, length, 0.035)), (0.5, tone(470 + 30 * v, length, 0.02)))
    scrape = bandpass(noise(rng, length, 0.05), 1100, 1.0)
    return mix((1.0, knock), (0.8, scrape))


def oar_water(rng, v):
    length = 0.34 + 0.04 * v
    swish = bandpass(noise(rng, length, 0.2, attack=0.08), 700 + 100 * v, 0.9, 1800)
    gurgle = delayed(tone(380 + 40 * v, 0.12, 0.04, sweep=0.8), 0.1)
    return mix((1.0, swish), (0.15, gurgle))


def axe_default(rng, v):
    length = 0.26
    whoosh = bandpass(noise(rng, 0.12, 0.1, attack=0.06), 600, 0.7, 2200)
    hit = delayed(mix((1.0, tone(300 + 30 * v, 0.14, 0.03)), (1.0, bandpass(noise(rng, 0.14, 0.02), 1800, 1.5))), 0.1)
    return mix((0.7, whoosh), (1.0, hit))[:seconds(length)]


def axe_wood(rng, v):
    length = 0.28 + 0.03 * v
    chop = mix((1.0, tone(170 + 15 * v, length, 0.06)), (0.6, tone(410 + 25 * v, length, 0.03)))
    split = bandpass(noise(rng, length, 0.04), 900 + 150 * v, 1.4)
    crackle = delayed(bandpass(noise(rng, length - 0.05, 0.03), 3000, 2.0), 0.05)
    return mix((1.0, chop), (1.8, split), (0.5, crackle))


def coin_pick_up(rng, v):
    first, second = (988, 1319) if v == 1 else (1047, 1397)
    note1 = mix((1.0, tone(first, 0.09, 0.05)), (0.3, tone(first * 2, 0.09, 0.03)))
    note2 = mix((1.0, tone(second, 0.24, 0.09)), (0.3, tone(second * 2, 0.24, 0.05)))
    return mix((0.8, note1), (1.0, delayed(note2, 0.07)))


SOUNDS = [
    ("HammerWall", hammer_wall, 2),
    ("HammerDefault", hammer_default, 3),
    ("ShoeGround", shoe_ground, 3),
    ("WaterSplash", water_splash, 2),
    ("Pickaxe", pickaxe, 2),
    ("OarGround", oar_ground, 2),
    ("OarWater", oar_water, 2),
    ("Axe_Default", axe_default, 2),
    ("Axe_Wood", axe_wood, 3),
    ("CoinPickUp", coin_pick_up, 2),
]


def wav_bytes(samples):
    data = io.BytesIO()
    with wave.open(data, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767))) for v in samples))
    return data.getvalue()


def made():
    """Every file this script makes: name, bytes and length in seconds."""
    for key, make, variations in SOUNDS:
        for v in range(1, variations + 1):
            rng = random.Random(f"{key}{v}")
            samples = finish(make(rng, v), 0.6 if key == "CoinPickUp" else 0.7)
            yield f"{key}{v}.wav", wav_bytes(samples), len(samples) / RATE


def check(folder):
    stale = []
    names = set()
    for name, data, _ in made():
        names.add(name)
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            stale.append(f"{name} (missing)")
            continue
        with open(path, "rb") as f:
            if f.read() != data:
                stale.append(name)
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if name.endswith(".wav") and name not in names:
            stale.append(f"{name} (no longer made)")
    if stale:
        print(f"make-sounds: out of date in {os.path.relpath(folder)}:\n  " + "\n  ".join(stale))
        return 1
    print("make-sounds: every sound is up to date")
    return 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="report WAVs that differ from what is made, write nothing")
    parser.add_argument("folder", nargs="?", default=os.path.join(here, "..", "Resources", "Sounds"))
    args = parser.parse_args()
    folder = os.path.normpath(args.folder)
    if args.check:
        return check(folder)
    os.makedirs(folder, exist_ok=True)
    for name, data, length in made():
        path = os.path.join(folder, name)
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
        print(f"{path}: {length:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
