#!/usr/bin/env bash
# Draws search.png, the mark of the search boxes: a grey magnifier (a ring
# and a square-ended handle) on a transparent 64 x 64 square. The PNG is
# kept in the repository so the build needs no image tools.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
convert -size 64x64 xc:none -fill none -stroke '#505050' \
  -strokewidth 6 -draw 'circle 25.5,25.5 25.5,9.5' \
  -strokewidth 7 -draw 'line 37,37 52.5,52.5' \
  -strip "$here/search.png"
