#!/usr/bin/env bash
# Draws the pictures of the Release page's lists and their two windows (simple
# shapes in the program's colours, at the sizes the lists lay them out). Needs
# ImageMagick. Run from the repository root; writes resources/images/.
set -euo pipefail
out=resources/images
grey='#909090'; green='#2D9C64'; white='#F0F0F0'; dark='#151515'; line='#3E3E3E'
deepGreen='#1E3A2C'; red='#BC3D59'

png() { # name size draw-arguments...
  local name=$1 size=$2; shift 2
  convert -size "$size" xc:none "$@" -depth 8 -strip "PNG32:$out/$name.png"
}

# Pack tiles, 120 x 120: a box with its lid; the selected one in green.
tile() { # name frame face box
  png "$1" 120x120 -stroke "$2" -strokewidth 2 -fill "$3" -draw "roundrectangle 1,1 118,118 10,10" \
      -stroke "$4" -strokewidth 3 -fill none -draw "rectangle 32,46 88,92" -draw "line 32,58 88,58" \
      -draw "polyline 36,46 44,30 76,30 84,46" -draw "line 52,70 68,70"
}
tile release_pack_tile "$line" "$dark" "$grey"
tile release_pack_tile_on "$green" "$deepGreen" "$white"

# Kind icons of the content rows, grey and white: voices a note, kits a drum,
# styles a pair of bars; the ".vpi" and ".kpt" forms carry a dot beside.
for state in "" _on; do
  c=$grey; [ -n "$state" ] && c=$white
  png "release_icon_voi$state" 15x16 -stroke "$c" -strokewidth 1.6 -fill "$c" -draw "ellipse 5,12 3,2.5 0,360" \
      -draw "line 8,12 8,2" -fill none -draw "polyline 8,2 13,5"
  png "release_icon_vpi$state" 18x16 -stroke "$c" -strokewidth 1.6 -fill "$c" -draw "ellipse 5,12 3,2.5 0,360" \
      -draw "line 8,12 8,2" -fill none -draw "polyline 8,2 12,5" -stroke none -fill "$c" -draw "circle 15.5,13 17,13"
  png "release_icon_kit$state" 15x16 -stroke "$c" -strokewidth 1.4 -fill none -draw "ellipse 7,5 6,2.5 0,360" \
      -draw "line 1,5 1,12" -draw "line 13,5 13,12" -draw "ellipse 7,12 6,2.5 0,180"
  png "release_icon_kpt$state" 18x14 -stroke "$c" -strokewidth 1.4 -fill none -draw "ellipse 7,4 6,2.5 0,360" \
      -draw "line 1,4 1,10" -draw "line 13,4 13,10" -draw "ellipse 7,10 6,2.5 0,180" \
      -stroke none -fill "$c" -draw "circle 16,11 17.5,11"
  png "release_icon_sty$state" 16x15 -stroke none -fill "$c" -draw "rectangle 2,3 5,13" -draw "rectangle 10,1 13,11" \
      -stroke "$c" -strokewidth 2 -draw "line 3,3 12,1"
done

# The windows: Open and Change share a small face, OK a wide one, the pack
# name a field.
png release_small_button 100x30 -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 99.5,29.5 6,6"
png release_dialog_button 180x40 -stroke "$green" -strokewidth 1 -fill "$deepGreen" \
    -draw "roundrectangle 0.5,0.5 179.5,39.5 8,8"
png release_name_field 400x50 -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 399.5,49.5 6,6" \
    -stroke none -fill "$red" -draw "rectangle 12,46 387,47"
