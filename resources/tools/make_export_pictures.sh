#!/usr/bin/env bash
# Draws the style export window's pictures (simple shapes in the program's
# colours, at the sizes the window lays them out). Needs ImageMagick. Run from
# the repository root; writes resources/images/.
set -euo pipefail
out=resources/images
grey='#909090'; green='#2D9C64'; white='#F0F0F0'; dark='#151515'; line='#3E3E3E'; red='#BC3D59'

png() { # name size draw-arguments...
  local name=$1 size=$2; shift 2
  convert -size "$size" xc:none "$@" -depth 8 -strip "PNG32:$out/$name.png"
}

# The three files, 92 x 100: a page with a folded corner and its kind.
icon() { # name label
  png "$1" 92x100 -stroke "$grey" -strokewidth 2 -fill "$dark" \
      -draw "polygon 10,4 64,4 84,24 84,96 10,96" -draw "polyline 64,4 64,24 84,24" \
      -stroke none -fill "$green" -font DejaVu-Sans-Bold -pointsize 18 -gravity center -annotate +0+12 "$2"
}
icon export_icon_midi MIDI
icon export_icon_chord SCP
icon export_icon_ots QS

# Check boxes, 170 x 24: the square at the left, the caption drawn beside it.
png export_check_off 170x24 -stroke "$grey" -strokewidth 1.5 -fill none -draw "rectangle 2.5,4.5 17.5,19.5"
png export_check_on 170x24 -stroke none -fill "$red" -draw "rectangle 2,4 18,20" \
    -stroke "$white" -strokewidth 2 -fill none -draw "polyline 5,12 9,16 15,8"

# The folder field and its browse button.
png export_folder_field 527x40 -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 526.5,39.5 6,6"
png export_browse 70x40 -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 69.5,39.5 6,6" \
    -stroke none -fill "$grey" -draw "circle 25,20 27,20" -draw "circle 35,20 37,20" -draw "circle 45,20 47,20"
