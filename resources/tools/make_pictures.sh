#!/usr/bin/env bash
# Draws the side-bar pictures (simple shapes in the program's colours).
# Needs ImageMagick. Run from the repository root; writes resources/images/.
set -euo pipefail
out=resources/images
grey='#909090'; green='#2D9C64'; white='#F0F0F0'

icon() { # name colour draw-commands...
  local name=$1 colour=$2; shift 2
  convert -size 170x78 xc:none -stroke "$colour" -fill none -strokewidth 3 "$@" \
          -depth 8 -strip "PNG32:$out/$name.png"
}

for state in normal down; do
  c=$grey; [ $state = down ] && c=$green
  suffix=""; [ $state = down ] && suffix="_down"
  # Style: two beamed notes
  icon "page_style$suffix" "$c" -fill "$c" -draw "ellipse 24,50 6,4 0,360" -draw "ellipse 42,46 6,4 0,360" \
       -draw "line 29,50 29,24" -draw "line 47,46 47,20" -strokewidth 5 -draw "line 29,24 47,20"
  # Arpeggio: rising steps
  icon "page_arpeggio$suffix" "$c" -fill "$c" -draw "rectangle 18,48 24,56" -draw "rectangle 28,40 34,56" \
       -draw "rectangle 38,32 44,56" -draw "rectangle 48,24 54,56"
  # Sound: a wave
  icon "page_voice$suffix" "$c" -draw "path 'M 14,39 Q 22,15 30,39 T 46,39 T 62,39'"
  # Release: a package
  icon "page_release$suffix" "$c" -draw "rectangle 19,28 53,54" -draw "line 19,37 53,37" -draw "line 36,28 36,37"
done

convert -size 170x40 xc:none -font DejaVu-Sans-Bold -pointsize 22 -fill "$white" -annotate +16+28 'Halvane' \
        -fill "$green" -draw "rectangle 16,33 58,35" -depth 8 -strip "PNG32:$out/logo.png"
convert -size 156x42 xc:none -stroke "$grey" -strokewidth 1 -fill '#202020' -draw "roundrectangle 1,1 154,40 6,6" \
        -fill "$grey" -stroke none -draw "circle 18,21 22,21" -depth 8 -strip "PNG32:$out/device_unlinked.png"
convert -size 156x42 xc:none -stroke "$green" -strokewidth 1 -fill '#1E3A2C' -draw "roundrectangle 1,1 154,40 6,6" \
        -fill "$green" -stroke none -draw "circle 18,21 22,21" -depth 8 -strip "PNG32:$out/device_linked.png"
convert -size 20x20 xc:none -stroke "$grey" -strokewidth 1.5 -fill none -draw "circle 10,10 10,2" \
        -draw "ellipse 10,10 3.5,8 0,360" -draw "line 2,10 18,10" -depth 8 -strip "PNG32:$out/language.png"
convert -size 18x20 xc:none -stroke "$grey" -strokewidth 1.5 -fill none -draw "circle 9,10 9,2" \
        -stroke none -fill "$grey" -font DejaVu-Sans-Bold -pointsize 12 -gravity center -annotate +0+0 '?' \
        -depth 8 -strip "PNG32:$out/help.png"
