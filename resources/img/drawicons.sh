#!/usr/bin/env bash
# Draws the window icons into this folder: one 64 x 64 PNG per row of
# icons.tsv (a Font Awesome glyph in its colour on a transparent square), the
# program icon and the title band picture. Run it after changing icons.tsv;
# the PNGs are kept in the repository so the build needs no image tools.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
font=/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf

glyph() { printf "\\u$1"; }

while IFS=$'\t' read -r name code colour; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  # Drawn large, cut to the glyph's own box, then fitted: no glyph is clipped.
  convert -background none -fill "$colour" -font "$font" -size 480x480 -gravity center -pointsize 240 label:"$(glyph "$code")" \
    -trim +repage -resize 56x56 -gravity center -extent 64x64 -strip "$here/$name.png"
done < "$here/icons.tsv"

# The program icon: a white plug on a blue rounded square.
convert -size 128x128 xc:none -fill '#2E86C1' -draw 'roundrectangle 4,4 123,123 24,24' \
  \( -background none -fill white -font "$font" -size 480x480 -gravity center -pointsize 240 label:"$(glyph f1e6)" -trim +repage -resize 80x80 \) \
  -gravity center -composite -strip "$here/Korvant.png"

# The title band: a light horizontal gradient with a thin blue line at the foot.
convert -size 1920x68 -define gradient:direction=East gradient:'#FFFFFF-#DCE8F3' \
  \( -size 1920x2 xc:'#3498DB' \) -append -strip "$here/18_big.png"
