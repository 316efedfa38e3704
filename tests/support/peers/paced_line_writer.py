#!/usr/bin/python3
"""Writes bytes to a serial line with chosen gaps between them, for tests of
frame cutting by the line's silences, and prints what came back.

    paced_line_writer.py --device PATH [--read-ms N] STEP [STEP ...]

STEPs run in order: HEX/GAP writes the bytes of HEX one at a time, GAP ms
apart (GAP 0 writes them at once); pause:MS keeps the line silent for MS
ms. Times may have fractions of a ms; a pause is kept to its deadline, so a
late wake-up makes it longer, never shorter. Everything the line brings back meanwhile and for --read-ms ms after
the last step (default 500) is printed as one line of hex ("-" for
nothing).
"""
import argparse
import os
import select
import termios
import time
import tty


def drain(fd, into, seconds):
    """Reads what arrives for the given time."""
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            into.extend(os.read(fd, 4096))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--device", required=True)
    parser.add_argument("--read-ms", type=int, default=500)
    parser.add_argument("steps", nargs="+")
    args = parser.parse_args()

    fd = os.open(args.device, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    termios.tcflush(fd, termios.TCIOFLUSH)
    received = bytearray()
    for step in args.steps:
        if step.startswith("pause:"):
            drain(fd, received, float(step[6:]) / 1000.0)
            continue
        text, gap = step.split("/")
        data = bytes.fromhex(text)
        if float(gap) == 0:
            os.write(fd, data)
            continue
        for index, byte in enumerate(data):
            if index:
                drain(fd, received, float(gap) / 1000.0)
            os.write(fd, bytes([byte]))
    drain(fd, received, args.read_ms / 1000.0)
    os.close(fd)
    print(received.hex() or "-", flush=True)


if __name__ == "__main__":
    main()
