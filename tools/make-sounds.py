#!/usr/bin/env python3
"""Synthesises the game's sound effects, panel sounds and music into Resources/Sounds/ (22.05 kHz, 16-bit mono).

Every run writes the same bytes: noise comes from a generator seeded per file (Python's string
seeding, the same on every machine) and the samples are rounded to 16 bits. Files are named after
the sound key and the variation number, e.g. CoinPickUp1.wav; the music loops after their theme,
e.g. MusicMeadow.wav, and MusicBonus.wav for bonus levels. Run from anywhere:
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


# Panel sounds ----------------------------------------------------------------------------------
# Short, soft and bright, so that they read over the music without startling.

def button_tap(rng, v):
    pop = tone(1250, 0.07, 0.018, sweep=-0.35)
    body = tone(520, 0.07, 0.012)
    click = bandpass(noise(rng, 0.012, 0.003), 3200, 1.0)
    return mix((1.0, pop), (0.5, body), (0.4, click))


def countdown_beep(rng, v):
    return mix((1.0, tone(880, 0.2, 0.08)), (0.25, tone(1760, 0.2, 0.04)), (0.1, tone(2640, 0.2, 0.02)))


def countdown_go(rng, v):
    # Up a fifth from the beeps, two notes together and longer: the race is on.
    return mix((1.0, tone(1319, 0.5, 0.18)), (0.7, tone(1760, 0.5, 0.16)), (0.25, tone(2637, 0.5, 0.07)),
               (0.5, delayed(tone(2093, 0.36, 0.12), 0.05)))


def bell_note(freq, length, decay):
    return mix((1.0, tone(freq, length, decay)), (0.35, tone(freq * 2, length, decay * 0.6)),
               (0.12, tone(freq * 3, length, decay * 0.4)))


def win_jingle(rng, v):
    # C E G, then the octave held over a chord.
    notes = [(523, 0.0), (659, 0.11), (784, 0.22), (1047, 0.36)]
    parts = [(0.8, delayed(bell_note(f, 0.5, 0.16), at)) for f, at in notes[:3]]
    parts.append((1.0, delayed(bell_note(1047, 1.0, 0.45), 0.36)))
    parts += [(0.35, delayed(bell_note(f, 0.95, 0.5), 0.38)) for f in (659, 784)]
    sparkle = delayed(bandpass(noise(rng, 0.5, 0.18), 7000, 2.0), 0.36)
    return mix(*parts, (0.15, sparkle))


def fail_sting(rng, v):
    # Two soft falling notes, the second sliding down: a shrug rather than an alarm.
    def slide(freq, length, drop):
        out, ph = [], 0.0
        for i in range(seconds(length)):
            t = i / RATE
            f = freq * (1.0 - drop * min(t / length, 1.0))
            ph += 2 * math.pi * f / RATE
            env = min(t / 0.02, 1.0) * math.exp(-t / (length * 0.6))
            out.append((math.sin(ph) + 0.2 * math.sin(3 * ph) + 0.08 * math.sin(5 * ph)) * env)
        return out
    first = slide(392, 0.32, 0.02)
    second = delayed(slide(370, 0.75, 0.12), 0.3)
    return lowpass(mix((0.9, first), (1.0, second)), 2400)


def coin_tick(rng, v):
    return mix((1.0, tone(2350, 0.06, 0.01)), (0.3, tone(4700, 0.06, 0.006)))


def upgrade_buy(rng, v):
    # A rising sweep into a bright chord: coins spent on something good.
    sweep = tone(600, 0.22, 0.2, sweep=1.4)
    chord = [(0.7, delayed(bell_note(f, 0.6, 0.22), 0.18)) for f in (1047, 1319, 1568)]
    shimmer = delayed(bandpass(noise(rng, 0.4, 0.12), 6500, 2.5), 0.18)
    return mix((0.5, sweep), *chord, (0.2, shimmer))


# Music -----------------------------------------------------------------------------------------
# One loop per theme and a short, faster one for bonus levels: a chord loop with bass, chords, a
# tune and drums. Every note is written into one buffer whose end wraps to its start, so a note
# that rings over the loop point goes on at the beginning and the loop has no seam. The music is
# kept at 16 kHz, which keeps the files small; the mixer resamples it.

MUSIC_RATE = 16000
NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
CHORDS = {"maj": (0, 4, 7), "min": (0, 3, 7), "7": (0, 4, 7, 10)}


def note_number(name):
    """"C4", "F#3" or "Bb5" as a MIDI note number."""
    pitch = NOTE_NAMES[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        pitch += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return pitch + 12 * (int(rest) + 1)


def hz(number):
    return 440.0 * 2 ** ((number - 69) / 12)


def partial_voice(partials, freq, length, attack, decay, release=0.03):
    """A sum of sine partials (frequency multiple, level) under one envelope: a linear attack, an
    exponential decay and a short release to silence at the end of the note."""
    n = int(round(length * MUSIC_RATE))
    out = [0.0] * n
    for multiple, level in partials:
        w = 2 * math.pi * freq * multiple / MUSIC_RATE
        if w >= math.pi * 0.9:
            continue
        # sin((k + 1) w) from the two values before it: a rotation, no sin() per sample.
        c, s1, s0 = 2 * math.cos(w), math.sin(w), 0.0
        for k in range(n):
            out[k] += level * s0
            s0, s1 = s1, c * s1 - s0
    step = math.exp(-1.0 / (decay * MUSIC_RATE))
    a, r = max(1, int(attack * MUSIC_RATE)), max(1, int(release * MUSIC_RATE))
    env = 1.0
    for k in range(n):
        gain = env * min(1.0, k / a) * min(1.0, (n - k) / r)
        out[k] *= gain
        env *= step
    return out


INSTRUMENTS = {
    # name: partials, attack, decay (s)
    "flute": ([(1, 1.0), (2, 0.12), (3, 0.1)], 0.03, 0.9),
    "marimba": ([(1, 1.0), (4, 0.18), (10, 0.04)], 0.002, 0.16),
    "pluck": ([(1, 1.0), (2, 0.5), (3, 0.3), (4, 0.15), (5, 0.08)], 0.002, 0.22),
    "bell": ([(1, 1.0), (2, 0.3), (3, 0.12), (4.2, 0.06)], 0.004, 0.8),
    "pad": ([(1, 1.0), (2, 0.2), (1.004, 0.6)], 0.25, 3.0),
    "bass": ([(1, 1.0), (2, 0.35), (3, 0.12)], 0.006, 0.35),
    "synthbass": ([(1, 1.0), (2, 0.5), (3, 0.33), (4, 0.25), (5, 0.2)], 0.004, 0.16),
    "stab": ([(1, 1.0), (2, 0.45), (3, 0.3), (4, 0.2), (1.006, 0.5)], 0.01, 0.18),
    "lead": ([(1, 1.0), (3, 0.11), (5, 0.04), (1.005, 0.4)], 0.015, 0.5),
}


def music_noise(rng, length, decay, cutoff_high=None, cutoff_low=None):
    n = int(round(length * MUSIC_RATE))
    out, step, env = [], math.exp(-1.0 / (decay * MUSIC_RATE)), 1.0
    for _ in range(n):
        out.append((rng.random() * 2 - 1) * env)
        env *= step
    if cutoff_low:  # keep what lies above: the signal less its low-passed self
        a = 1 - math.exp(-2 * math.pi * cutoff_low / MUSIC_RATE)
        y, kept = 0.0, []
        for x in out:
            y += a * (x - y)
            kept.append(x - y)
        out = kept
    if cutoff_high:
        a = 1 - math.exp(-2 * math.pi * cutoff_high / MUSIC_RATE)
        y, kept = 0.0, []
        for x in out:
            y += a * (x - y)
            kept.append(y)
        out = kept
    return out


def music_sweep(start, end, length, decay):
    n = int(round(length * MUSIC_RATE))
    out, ph = [], 0.0
    for k in range(n):
        t = k / MUSIC_RATE
        ph += 2 * math.pi * (end + (start - end) * math.exp(-t / 0.04)) / MUSIC_RATE
        out.append(math.sin(ph) * math.exp(-t / decay) * min(1.0, (n - k) / 40))
    return out


def drum_kit(rng):
    kit = {
        "kick": music_sweep(150, 48, 0.3, 0.12),
        "snare": [a + b for a, b in zip(music_noise(rng, 0.18, 0.06, cutoff_high=5000, cutoff_low=700),
                                        [0.6 * v for v in music_sweep(260, 180, 0.18, 0.04)])],
        "hat": music_noise(rng, 0.05, 0.012, cutoff_low=5000),
        "shaker": music_noise(rng, 0.08, 0.025, cutoff_high=7000, cutoff_low=3500),
        "doum": music_sweep(200, 110, 0.3, 0.11),
        "tek": [a + b for a, b in zip(music_noise(rng, 0.06, 0.015, cutoff_low=1500),
                                      [0.5 * v for v in music_sweep(500, 420, 0.06, 0.02)])],
        "brush": music_noise(rng, 0.16, 0.05, cutoff_high=3500, cutoff_low=500),
    }
    clap = [0.0] * int(0.2 * MUSIC_RATE)
    for burst, at in ((0.7, 0.0), (0.8, 0.011), (1.0, 0.022)):
        hit = music_noise(rng, 0.16 if burst == 1.0 else 0.01, 0.05 if burst == 1.0 else 0.004,
                          cutoff_high=4500, cutoff_low=900)
        start = int(at * MUSIC_RATE)
        for k, v in enumerate(hit[:len(clap) - start]):
            clap[start + k] += burst * v
    kit["clap"] = clap
    return kit


class Loop:
    def __init__(self, bpm, bars):
        self.step = 60.0 / bpm / 4  # a sixteenth
        self.length = int(round(bars * 16 * self.step * MUSIC_RATE))
        self.buffer = [0.0] * self.length
        self.cache = {}

    def add(self, samples, step, gain):
        """Adds samples from a sixteenth on, wrapping past the end to the start."""
        start = int(round(step * self.step * MUSIC_RATE)) % self.length
        buf, pos = self.buffer, start
        while samples:
            room = min(len(samples), self.length - pos)
            buf[pos:pos + room] = [x + gain * y for x, y in zip(buf[pos:pos + room], samples[:room])]
            samples, pos = samples[room:], 0

    def note(self, instrument, number, step, steps, gain, ring=1.0):
        """One note of `steps` sixteenths; `ring` lengthens its tail past the next note."""
        length = steps * self.step * ring + 0.05
        key = (instrument, number, round(length, 4))
        if key not in self.cache:
            partials, attack, decay = INSTRUMENTS[instrument]
            self.cache[key] = partial_voice(partials, hz(number), length, attack, decay)
        self.add(self.cache[key], step, gain)


def parse_bar(text):
    """"E5:2 G5:2 -:4 ..." as (step, steps, note number or None) within the bar."""
    at, out = 0, []
    for token in text.split():
        name, steps = token.split(":")
        out.append((at, int(steps), None if name == "-" else note_number(name)))
        at += int(steps)
    assert at == 16, f"a bar of {at} sixteenths: {text}"
    return out


def pattern_steps(pattern):
    return [i for i, c in enumerate(pattern) if c != "."]


def render_music(song, rng):
    loop = Loop(song["bpm"], len(song["chords"]))
    kit = drum_kit(rng)
    for bar, chord in enumerate(song["chords"]):
        root_name, quality = chord
        at = bar * 16
        root = note_number(root_name + "2")
        while root < note_number("E2"):
            root += 12
        tones = CHORDS[quality]
        bass_name, bass_gain = song["bass"]
        for step, steps, interval in song["bass_pattern"]:
            loop.note(bass_name, root + interval, at + step, steps, bass_gain)
        chord_name, chord_gain, chord_octave, chord_ring = song["chord"]
        base = note_number(root_name + str(chord_octave))
        for step, steps in song["chord_pattern"]:
            for t in tones[:3]:
                loop.note(chord_name, base + t, at + step, steps, chord_gain, chord_ring)
        if song.get("arpeggio"):
            arp_name, arp_gain, arp_octave = song["arpeggio"]
            up = [note_number(root_name + str(arp_octave)) + t for t in tones[:3]]
            order = up + [up[0] + 12] + up[::-1][:3] + [up[0]]
            for k in range(16):
                loop.note(arp_name, order[k % len(order)], at + k, 1, arp_gain, 1.5)
        lead_name, lead_gain = song["lead"]
        for step, steps, number in parse_bar(song["melody"][bar % len(song["melody"])]):
            if number is not None:
                loop.note(lead_name, number, at + step, steps, lead_gain, 1.2)
        for drum, (pattern, gain) in song["drums"].items():
            for step in pattern_steps(pattern):
                # Softer hits where the pattern has a lower-case letter.
                accent = 0.55 if pattern[step].islower() else 1.0
                loop.add(kit[drum], at + step, gain * accent)
    samples = loop.buffer
    # Every track at one loudness, whatever its instruments, with the peaks kept in hand.
    rms = math.sqrt(sum(v * v for v in samples) / len(samples)) or 1.0
    scale = min(0.16 / rms, 0.85 / (max(abs(v) for v in samples) or 1.0))
    return [v * scale for v in samples]


MUSIC = [
    ("MusicMeadow", {
        "bpm": 118,
        "chords": [("C", "maj"), ("G", "maj"), ("A", "min"), ("F", "maj"),
                   ("C", "maj"), ("G", "maj"), ("F", "maj"), ("G", "maj")],
        "melody": ["E5:2 G5:2 C6:4 G5:2 E5:2 D5:4", "D5:2 G5:2 B5:4 A5:2 G5:2 D5:4",
                   "C5:2 E5:2 A5:4 G5:2 E5:2 C5:4", "A4:2 C5:2 F5:4 E5:2 D5:2 C5:4",
                   "E5:2 G5:2 C6:4 D6:2 C6:2 G5:4", "B5:2 A5:2 G5:2 D5:2 G5:4 -:4",
                   "A5:2 G5:2 F5:2 E5:2 F5:2 A5:2 C6:4", "B5:4 A5:2 G5:2 D5:4 -:4"],
        "lead": ("flute", 0.5), "bass": ("bass", 0.55),
        "bass_pattern": [(0, 3, 0), (6, 2, 7), (8, 3, 0), (12, 2, 12)],
        "chord": ("marimba", 0.32, 4, 1.0), "chord_pattern": [(2, 2), (6, 2), (10, 2), (14, 2)],
        "drums": {"kick": ("x.......x.x.....", 1.2), "snare": ("....x.......x...", 0.65),
                  "hat": ("..x...x...x...x.", 0.42), "shaker": ("x.x.x.x.x.x.x.x.", 0.18)},
    }),
    ("MusicDesert", {
        "bpm": 104,
        "chords": [("D", "min"), ("C", "maj"), ("Bb", "maj"), ("A", "maj"),
                   ("D", "min"), ("C", "maj"), ("Bb", "maj"), ("A", "7")],
        "melody": ["D5:3 E5:1 F5:2 A5:2 G5:2 F5:2 E5:4", "E5:2 G5:2 C6:2 Bb5:2 A5:4 G5:4",
                   "F5:2 D5:2 F5:2 G5:2 A5:2 Bb5:2 A5:4", "C#5:2 E5:2 A5:4 G5:2 F5:2 E5:4",
                   "A5:3 G5:1 F5:2 E5:2 F5:2 G5:2 A5:4", "G5:2 E5:2 C5:2 E5:2 G5:4 -:4",
                   "F5:2 G5:2 A5:2 Bb5:2 D6:4 C6:2 Bb5:2", "A5:6 G5:2 F5:2 E5:2 C#5:4"],
        "lead": ("pluck", 0.55), "bass": ("bass", 0.55),
        "bass_pattern": [(0, 4, 0), (6, 2, 0), (10, 2, 7), (12, 4, 0)],
        "chord": ("pad", 0.15, 4, 1.0), "chord_pattern": [(0, 16)],
        "drums": {"doum": ("x.....x...x.....", 1.15), "tek": ("...x...X.x...X.x", 0.6),
                  "shaker": ("xxxxxxxxxxxxxxxx", 0.15)},
    }),
    ("MusicSnow", {
        "bpm": 96,
        "chords": [("F", "maj"), ("A", "min"), ("Bb", "maj"), ("C", "maj"),
                   ("F", "maj"), ("D", "min"), ("Bb", "maj"), ("C", "maj")],
        "melody": ["A5:4 C6:4 F5:8", "E5:4 A5:4 C6:4 A5:4", "D6:4 C6:2 Bb5:2 F5:8", "G5:4 A5:2 Bb5:2 C6:8",
                   "A5:4 C6:4 F6:4 E6:2 C6:2", "D6:4 A5:4 F5:8", "Bb5:4 A5:2 G5:2 F5:4 D5:4",
                   "E5:4 G5:4 C6:8"],
        "lead": ("bell", 0.5), "bass": ("bass", 0.6),
        "bass_pattern": [(0, 8, 0), (8, 8, 7)],
        "chord": ("pad", 0.15, 4, 1.0), "chord_pattern": [(0, 16)],
        "arpeggio": ("marimba", 0.1, 5),
        "drums": {"kick": ("x.......x.......", 0.95), "brush": ("....x.......x...", 0.65),
                  "shaker": ("x.x.x.x.x.x.x.x.", 0.22)},
    }),
    ("MusicNightCity", {
        "bpm": 122,
        "chords": [("A", "min"), ("F", "maj"), ("C", "maj"), ("G", "maj"),
                   ("A", "min"), ("F", "maj"), ("C", "maj"), ("E", "maj")],
        "melody": ["E5:2 A5:2 C6:2 B5:2 A5:4 E5:4", "F5:2 A5:2 C6:2 A5:2 G5:4 F5:4",
                   "E5:2 G5:2 C6:2 D6:2 E6:4 D6:4", "D6:2 B5:2 G5:4 A5:2 B5:2 D6:4",
                   "E6:4 D6:2 C6:2 B5:2 A5:2 E5:4", "F5:2 A5:2 C6:4 D6:2 C6:2 A5:4",
                   "G5:2 C6:2 E6:4 D6:2 C6:2 G5:4", "G#5:4 B5:4 E6:4 D6:2 B5:2"],
        "lead": ("lead", 0.42), "bass": ("synthbass", 0.5),
        "bass_pattern": [(k, 2, 0 if k % 4 == 0 else 12) for k in range(0, 16, 2)],
        "chord": ("stab", 0.26, 4, 1.0), "chord_pattern": [(3, 2), (10, 2)],
        "drums": {"kick": ("x...x...x...x...", 1.05), "clap": ("....x.......x...", 0.6),
                  "hat": ("x.X.x.X.x.X.x.X.", 0.3)},
    }),
    ("MusicBonus", {
        "bpm": 150,
        "chords": [("D", "maj"), ("A", "maj"), ("B", "min"), ("G", "maj")],
        "melody": ["F#5:2 A5:2 D6:4 A5:2 F#5:2 A5:4", "E5:2 A5:2 C#6:4 B5:2 A5:2 E5:4",
                   "D5:2 F#5:2 B5:4 A5:2 F#5:2 D5:4", "B5:2 A5:2 G5:2 A5:2 B5:4 -:4"],
        "lead": ("flute", 0.45), "bass": ("bass", 0.5),
        "bass_pattern": [(k, 2, 0 if k % 4 == 0 else 12) for k in range(0, 16, 2)],
        "chord": ("marimba", 0.0, 4, 1.0), "chord_pattern": [],
        "arpeggio": ("marimba", 0.22, 5),
        "drums": {"kick": ("x...x...x...x...", 1.0), "snare": ("....x.......x...", 0.55),
                  "hat": ("xxXxxxXxxxXxxxXx", 0.22)},
    }),
]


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
    ("ButtonTap", button_tap, 1),
    ("CountdownBeep", countdown_beep, 1),
    ("CountdownGo", countdown_go, 1),
    ("WinJingle", win_jingle, 1),
    ("FailSting", fail_sting, 1),
    ("CoinTick", coin_tick, 1),
    ("UpgradeBuy", upgrade_buy, 1),
]


def wav_bytes(samples, rate=RATE):
    data = io.BytesIO()
    with wave.open(data, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767))) for v in samples))
    return data.getvalue()


def made():
    """Every file this script makes: name, bytes and length in seconds."""
    for key, make, variations in SOUNDS:
        for v in range(1, variations + 1):
            rng = random.Random(f"{key}{v}")
            samples = finish(make(rng, v), 0.6 if key == "CoinPickUp" else 0.7)
            yield f"{key}{v}.wav", wav_bytes(samples), len(samples) / RATE
    for name, song in MUSIC:
        samples = render_music(song, random.Random(name))
        yield f"{name}.wav", wav_bytes(samples, MUSIC_RATE), len(samples) / MUSIC_RATE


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
