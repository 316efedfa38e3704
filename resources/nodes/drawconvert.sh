#!/usr/bin/env bash
# Draws convert.png, the mark in the middle of a connection between ports of
# different data types: two opposed arrows in a white disc with a blue ring.
# The PNG is kept in the repository so the build needs no image tools.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
convert -size 88x88 xc:none \
  -fill white -stroke '#1e88e5' -strokewidth 6 -draw 'circle 44,44 44,6' \
  -stroke '#1e88e5' -strokewidth 6 -draw 'line 22,34 62,34' -draw 'line 26,54 66,54' \
  -fill '#1e88e5' -stroke none -draw 'polygon 60,24 74,34 60,44' -draw 'polygon 28,44 14,54 28,64' \
  -resize 22x22 -strip "$here/convert.png"
