#!/usr/bin/env python3
"""Writes the three alarm sounds: short tone patterns as 16-bit mono WAV files.

major: two fast high beeps, minor: one middle beep, tip: one soft low beep.
Each file is one second, so it loops at a steady rhythm.
"""
import math
import os
import struct
import sys
import wave

RATE = 22050

PATTERNS = {
    "alam_major.wav": [(0.00, 0.15, 1480.0, 0.6), (0.25, 0.15, 1480.0, 0.6)],
    "alam_minor.wav": [(0.00, 0.30, 988.0, 0.45)],
    "alam_tip.wav": [(0.00, 0.20, 660.0, 0.3)],
}


def render(beeps):
    samples = [0.0] * RATE
    for start, length, freq, level in beeps:
        first = int(start * RATE)
        count = int(length * RATE)
        for i in range(count):
            # A short fade at both ends keeps the beep free of clicks.
            fade = min(1.0, i / 200.0, (count - i) / 200.0)
            samples[first + i] += level * fade * math.sin(2 * math.pi * freq * i / RATE)
    return b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples)


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for name, beeps in PATTERNS.items():
        with wave.open(os.path.join(out_dir, name), "wb") as wav:
            wav.setnchannels(1)
            wav.setsampwidth(2)
            wav.setframerate(RATE)
            wav.writeframes(render(beeps))


if __name__ == "__main__":
    main()
