#!/usr/bin/env python3
"""Checks a saved frame log: its name, UTF-8 text, CR LF line ends and one
line per event. Usage: checkframelog.py FILE EXPECTED_LINES. Exit 0 when
the file passes, 1 with the reasons on stderr otherwise."""
import os
import re
import sys

LINE = re.compile(r"^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d-\d{3}\][^\r\n]*-")
NAME = re.compile(r"^KorvantFrameLog\(\d{4}-\d\d-\d\d \d\d_\d\d_\d\d\)\.txt$")


def main():
    path, expected = sys.argv[1], int(sys.argv[2])
    faults = []
    if not NAME.match(os.path.basename(path)):
        faults.append("name: %s" % os.path.basename(path))
    data = open(path, "rb").read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as err:
        faults.append("not UTF-8: %s" % err)
        text = data.decode("utf-8", "replace")
    if text and not text.endswith("\r\n"):
        faults.append("last line has no CR LF")
    if text.replace("\r\n", "").count("\n") or text.replace("\r\n", "").count("\r"):
        faults.append("a line end other than CR LF")
    lines = text.split("\r\n")[:-1] if text else []
    if len(lines) != expected:
        faults.append("%d lines, expected %d" % (len(lines), expected))
    for number, line in enumerate(lines, 1):
        if not LINE.match(line):
            faults.append("line %d: %r" % (number, line))
            break
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
