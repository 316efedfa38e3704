#!/usr/bin/python3
"""Reads one hex frame per line on stdin and prints pymodbus's CRC-16 and LRC
of it, as "crc lrc" in decimal, one line per frame. An empty line is an empty frame."""
import sys

from pymodbus.utilities import computeCRC, computeLRC

for line in sys.stdin:
    data = bytes.fromhex(line.strip())
    print(computeCRC(data), computeLRC(data))
