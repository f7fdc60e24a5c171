#!/usr/bin/env bash
# Draws the pictures of the Release windows: the bank and program grids, the
# export page and the merge window (simple shapes in the program's colours, at
# the sizes the windows lay them out). Needs ImageMagick. Run from the
# repository root; writes resources/images/.
set -euo pipefail
out=resources/images
grey='#909090'; green='#2D9C64'; white='#F0F0F0'; dark='#151515'; line='#3E3E3E'
deepGreen='#1E3A2C'; red='#BC3D59'

png() { # name size draw-arguments...
  local name=$1 size=$2; shift 2
  convert -size "$size" xc:none "$@" -depth 8 -strip "PNG32:$out/$name.png"
}

face() { # name size stroke fill [more draw-arguments...]
  local name=$1 size=$2 stroke=$3 fill=$4; shift 4
  local w=${size%x*} h=${size#*x}
  png "$name" "$size" -stroke "$stroke" -strokewidth 1 -fill "$fill" \
      -draw "roundrectangle 0.5,0.5 $((w - 1)).5,$((h - 1)).5 6,6" "$@"
}

# --- Bank and program grids: one cell, 159 x 39, between 1-pixel grid lines ---------
png release_grid_cell 159x39 -fill '#0D0D0D' -draw "rectangle 0,0 158,38"
png release_grid_cell_on 159x39 -fill "$deepGreen" -draw "rectangle 0,0 158,38" \
    -fill "$green" -draw "rectangle 0,0 2,38"
# The close cross of the grids' title strips.
png release_close 22x20 -stroke "$grey" -strokewidth 2 -draw "line 5,4 17,16" -draw "line 17,4 5,16"
# The program window's bank boxes: the MSB chooser (with room for its arrow) and the fixed LSB.
png release_combo_background 161x28 -stroke "$line" -strokewidth 1 -fill "$dark" \
    -draw "roundrectangle 0.5,0.5 160.5,27.5 4,4"
png release_lsb_box 161x28 -stroke "$line" -strokewidth 1 -fill '#0D0D0D' \
    -draw "roundrectangle 0.5,0.5 160.5,27.5 4,4"

# --- Export page --------------------------------------------------------------------
face release_import 100x50 "$line" "$dark"
# Row bullets, 16 x 18: a ring, filled for the chosen keyboard.
png release_row_bullet 16x18 -stroke "$grey" -strokewidth 1.5 -fill none -draw "circle 8,9 8,3.5"
png release_row_bullet_on 16x18 -stroke "$red" -strokewidth 1.5 -fill none -draw "circle 8,9 8,3.5" \
    -stroke none -fill "$red" -draw "circle 8,9 8,6.5"
# Delete, 14 x 15: a bin.
png release_delete 14x15 -stroke "$grey" -strokewidth 1.2 -fill none -draw "line 1,3 13,3" -draw "line 5,1 9,1" \
    -draw "polyline 3,3 4,14 10,14 11,3" -draw "line 6,6 6,11" -draw "line 8,6 8,11"
# History, 16 x 16: a clock face.
png release_history 16x16 -stroke "$grey" -strokewidth 1.3 -fill none -draw "circle 8,8 8,1.5" \
    -draw "polyline 8,4 8,8 11,10"

# --- Merge window: 60 x 50 tool buttons ----------------------------------------------
face release_mif_button 60x50 "$line" "$dark" -stroke "$grey" -strokewidth 1.5 -fill none \
    -draw "polygon 20,10 34,10 40,16 40,40 20,40" -draw "polyline 34,10 34,16 40,16" \
    -draw "line 24,24 36,24" -draw "line 24,29 36,29" -draw "line 24,34 32,34"
face release_add 60x50 "$line" "$dark" -stroke "$grey" -strokewidth 2.5 -draw "line 30,14 30,36" -draw "line 19,25 41,25"
face release_remove 60x50 "$line" "$dark" -stroke "$grey" -strokewidth 2.5 -draw "line 19,25 41,25"
