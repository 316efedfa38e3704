#!/usr/bin/python3
"""Drives an RTU slave on a pty with frames whose bytes are paced against
deadlines, case by case, and counts how often the slave behaved as the
Modbus serial line standard says for each case.

    rtu_gap_harness.py --baud B [--tries N] [--max-tries M] [--bits 10]
                       [--frame-gap-us U] [--cases a,b,...]

It makes a pty pair and prints "PTY <path of the slave side>"; the slave
opens that path, and a line on standard input starts the cases. One byte
goes out a character time after the one before it, unless the case puts a
silence there; a try whose writes came later than their deadlines by more
than a third of the character gap (or 50 us at least), or whose bytes the
system handed over that much late on a probe pty of the harness' own, is
late: the line did not carry what the case means, and the try is counted
apart. Each request
is a write of one holding register (function 6, unit 1, register 10) whose
value names the try, so an answer that comes late is still told apart.

For each case one line: "CASE <name> timely=<n> behaved=<n> late=<n>",
then, where tries misbehaved, "MISS <name> <what came back>" for the first
few, and "STALE <name> <n> ..." when answers came only after their try. Cases (silences in characters; the frame silence is 3.5 characters, or
its fixed time above 19200 baud):
  whole          the request alone, its bytes back to back: answered
  gap-below-1.5  a silence of 0.5 inside the request: answered
  gap-1.5-3.5    a silence of 2.5 inside the request: discarded
  gap-above-3.5  a silence of twice the frame silence inside: discarded
  noise-then     three bytes of noise, 1.3 frame silences, the request: answered
  two-frames     two requests 1.3 frame silences apart: both answered
  other-unit     a request to unit 2, 1.3 frame silences, ours: ours answered
"""
import argparse
import os
import select
import sys
import termios
import time
import tty

UNIT = 1
REGISTER = 10


def crc16(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return bytes([crc & 0xFF, crc >> 8])


def frame(unit, value):
    pdu = bytes([unit, 6, REGISTER >> 8, REGISTER & 0xFF, value >> 8, value & 0xFF])
    return pdu + crc16(pdu)




class Line:
    def __init__(self, baud, bits, frame_gap_us):
        self.char = bits / baud
        if frame_gap_us:
            self.frame_gap = frame_gap_us / 1e6
        elif baud > 19200:
            self.frame_gap = 0.00175
        else:
            self.frame_gap = 3.5 * self.char
        self.char_gap = self.frame_gap * 3 / 7
        self.tolerance = max(self.char_gap / 3, 50e-6)
        self.master, slave = os.openpty()
        tty.setraw(slave)
        self.slave_path = os.ttyname(slave)
        os.close(slave)
        self.received = bytearray()
        # A second pty pair of the harness' own: each byte written to the
        # line is written to it too, and read back. The system hands a pty's
        # bytes over in a worker of its own, which a busy machine runs late;
        # the probe's bytes show when it does, and the slave's then come
        # late too, which would make silences the case does not mean.
        self.probe_master, self.probe_slave = os.openpty()
        tty.setraw(self.probe_slave)
        os.set_blocking(self.probe_slave, False)
        self.probe_sent = []

    def watch_probe(self, now):
        """Takes the probe's bytes that came; False when one came late."""
        on_time = True
        try:
            count = len(os.read(self.probe_slave, 4096))
        except BlockingIOError:
            count = 0
        for _ in range(min(count, len(self.probe_sent))):
            sent = self.probe_sent.pop(0)
            if now - sent > self.tolerance:
                on_time = False
        if self.probe_sent and now - self.probe_sent[0] > self.tolerance:
            on_time = False
        return on_time

    def wait_until(self, deadline):
        """Sleeps until shortly before the deadline, then spins to it,
        watching the probe; False when one of its bytes came late."""
        on_time = True
        while True:
            now = time.perf_counter()
            on_time = self.watch_probe(now) and on_time
            left = deadline - now
            if left <= 0:
                return on_time
            if left > 0.002:
                select.select([self.probe_slave] if self.probe_sent else [], [], [], left - 0.0015)

    def drain(self, seconds):
        end = time.perf_counter() + seconds
        while True:
            left = end - time.perf_counter()
            ready, _, _ = select.select([self.master], [], [], max(0, left))
            if ready:
                try:
                    self.received.extend(os.read(self.master, 4096))
                except OSError:
                    return
            elif left <= 0:
                return

    def send(self, steps):
        """Writes (bytes, silence before them) steps, one byte a character
        time; True when every write kept its deadline."""
        timely = True
        # What the probe brought after the last try is no part of this one.
        self.probe_sent = []
        try:
            while os.read(self.probe_slave, 4096):
                pass
        except BlockingIOError:
            pass
        start = time.perf_counter() + 0.001
        deadline = start
        first = True
        for data, silence in steps:
            for index, byte in enumerate(data):
                if not first:
                    deadline += self.char + (silence if index == 0 else 0.0)
                first = False
                timely = self.wait_until(deadline) and timely
                os.write(self.master, bytes([byte]))
                os.write(self.probe_master, bytes([byte]))
                written = time.perf_counter()
                self.probe_sent.append(written)
                if written - deadline > self.tolerance:
                    timely = False
        # The last byte's probe too.
        timely = self.wait_until(time.perf_counter() + self.tolerance) and timely
        if self.probe_sent:
            timely = False
        return timely


def answers_for(received, values):
    """The values among those asked for that came back as echoes, in order."""
    seen = []
    for value in values:
        if frame(UNIT, value) in received:
            seen.append(value)
    return seen


def run_case(line, name, tries, max_tries, next_value):
    fg = line.frame_gap
    timely = behaved = late = 0
    misses = []
    earlier = set()
    stale = 0
    attempts = 0
    while timely < tries and attempts < max_tries:
        attempts += 1
        value = next_value()
        ours = frame(UNIT, value)
        asked = [value]
        expected = [value]
        if name == "whole":
            steps = [(ours, 0.0)]
        elif name == "gap-below-1.5":
            steps = [(ours[:3], 0.0), (ours[3:], 0.5 * line.char)]
        elif name == "gap-1.5-3.5":
            steps = [(ours[:3], 0.0), (ours[3:], 2.5 * line.char)]
            expected = []
        elif name == "gap-above-3.5":
            steps = [(ours[:3], 0.0), (ours[3:], 2.0 * fg)]
            expected = []
        elif name == "noise-then":
            steps = [(bytes([0xA5, 0x5A, 0x00]), 0.0), (ours, 1.3 * fg)]
        elif name == "two-frames":
            second = next_value()
            asked.append(second)
            expected = [value, second]
            steps = [(ours, 0.0), (frame(UNIT, second), 1.3 * fg)]
        elif name == "other-unit":
            steps = [(frame(2, value), 0.0), (ours, 1.3 * fg)]
        else:
            raise SystemExit("unknown case " + name)
        line.received.clear()
        line.drain(0)
        ok_timing = line.send(steps)
        # The answer to the last frame, and any to a frame before it.
        line.drain(0.06 + 4 * fg)
        got = answers_for(line.received, asked)
        # Answers to tries before this one came after their window.
        stale += len(answers_for(line.received, sorted(earlier)))
        earlier.update(asked)
        if not ok_timing:
            late += 1
            continue
        timely += 1
        if got == expected:
            behaved += 1
        elif len(misses) < 3:
            misses.append("%s:%s" % (",".join(str(v) for v in asked), line.received.hex() or "-"))
        # A quiet line between tries: whatever follows starts clean.
        line.drain(0.02)
    return timely, behaved, late, misses, stale


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--baud", type=int, required=True)
    parser.add_argument("--bits", type=float, default=10.0)
    parser.add_argument("--frame-gap-us", type=int, default=0)
    parser.add_argument("--tries", type=int, default=20)
    parser.add_argument("--max-tries", type=int, default=0)
    parser.add_argument("--cases", default="whole,gap-below-1.5,gap-1.5-3.5,gap-above-3.5,noise-then,two-frames,"
                                           "other-unit")
    args = parser.parse_args()
    max_tries = args.max_tries or 3 * args.tries

    line = Line(args.baud, args.bits, args.frame_gap_us)
    print("PTY " + line.slave_path, flush=True)
    if not sys.stdin.readline():
        return
    # What the slave may have sent on opening is no answer.
    line.drain(0.05)
    counter = [0]

    def next_value():
        counter[0] = (counter[0] + 1) % 0xFFFF
        return counter[0]

    for name in args.cases.split(","):
        timely, behaved, late, misses, stale = run_case(line, name, args.tries, max_tries, next_value)
        print("CASE %s timely=%d behaved=%d late=%d" % (name, timely, behaved, late), flush=True)
        if stale:
            print("STALE %s %d answers came after their try's window" % (name, stale), flush=True)
        for miss in misses:
            print("MISS %s %s" % (name, miss), flush=True)
    os.close(line.master)


if __name__ == "__main__":
    main()
