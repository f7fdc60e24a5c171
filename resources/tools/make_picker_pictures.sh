#!/usr/bin/env bash
# Draws the pictures of the voice picker, its expansion list and the Style
# page's one-touch settings (simple shapes in the program's colours, at the
# sizes the pages lay them out). Needs ImageMagick. Run from the repository
# root; writes resources/images/.
set -euo pipefail
out=resources/images
grey='#909090'; green='#2D9C64'; white='#F0F0F0'; dark='#151515'; line='#3E3E3E'
deepGreen='#1E3A2C'; red='#BC3D59'; lightGrey='#999999'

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

# --- Voice picker ---------------------------------------------------------------------
png picker_background 796x460 -fill '#0B0B0B' -draw "rectangle 0,0 795,459" \
    -fill "$dark" -draw "rectangle 150,10 649,310"
# The EXP category: a small pack and its letters, grey and white.
for state in "" _on; do
  c=$grey; [ -n "$state" ] && c=$white
  png "picker_exp$state" 55x32 -stroke "$c" -strokewidth 1.2 -fill none -draw "rectangle 3,10 15,22" \
      -draw "line 3,14 15,14" -stroke none -fill "$c" -font DejaVu-Sans-Bold -pointsize 13 -annotate +19+21 'EXP'
done
# Group buttons: the left column marks its left edge, the right column its right edge.
face picker_group_left 141x55 "$line" "$dark" -stroke none -fill "$line" -draw "rectangle 0,8 2,46"
face picker_group_left_on 141x55 "$green" "$deepGreen" -stroke none -fill "$green" -draw "rectangle 0,8 2,46"
face picker_group_right 141x55 "$line" "$dark" -stroke none -fill "$line" -draw "rectangle 138,8 140,46"
face picker_group_right_on 141x55 "$green" "$deepGreen" -stroke none -fill "$green" -draw "rectangle 138,8 140,46"
face picker_page 57x55 "$line" "$dark"
face picker_page_on 57x55 "$green" "$deepGreen"
face picker_arrow_left 57x55 "$line" "$dark" -stroke none -fill "$grey" -draw "polygon 34,17 34,37 22,27"
face picker_arrow_right 57x55 "$line" "$dark" -stroke none -fill "$grey" -draw "polygon 23,17 23,37 35,27"
# Voice rows: a dot where the caption starts 40 pixels in.
face picker_row 240x55 "$line" '#101010' -stroke none -fill "$line" -draw "circle 22,27 26,27"
face picker_row_on 240x55 "$green" "$deepGreen" -stroke none -fill "$green" -draw "circle 22,27 26,27"

# --- Expansion list -------------------------------------------------------------------
face exp_item 266x55 "$line" '#101010'
face exp_item_on 266x55 "$green" "$deepGreen"
pack() { # name colour
  png "$1" 26x26 -stroke "$2" -strokewidth 1.5 -fill none -draw "rectangle 2,7 23,23" -draw "line 2,12 23,12" \
      -draw "polyline 5,7 8,2 18,2 21,7"
}
pack exp_pack "$grey"
pack exp_pack_on "$white"
png exp_back 60x55 -stroke "$grey" -strokewidth 2 -fill none -draw "polyline 34,17 24,27 34,37" -draw "line 24,27 42,27"
arrow() { # name colour direction
  if [ "$3" = left ]; then png "$1" 60x55 -stroke none -fill "$2" -draw "polygon 35,17 35,37 23,27"
  else png "$1" 60x55 -stroke none -fill "$2" -draw "polygon 25,17 25,37 37,27"; fi
}
arrow exp_previous "$grey" left
arrow exp_previous_off "$line" left
arrow exp_next "$grey" right
arrow exp_next_off "$line" right
face exp_frame 60x55 "$line" "$dark"
# Flat, so it stretches cleanly under fields of any width.
png exp_field 136x55 -fill "$dark" -draw "rectangle 0,0 135,54" -fill "$line" -draw "rectangle 0,0 135,0" \
    -draw "rectangle 0,54 135,54"

# --- One-touch settings ---------------------------------------------------------------
# Part and harmony switches: a 14 x 14 square at x 0-13, y 5-18.
png ots_switch_on_selected 78x25 -fill "$red" -draw "rectangle 0,5 13,18" \
    -stroke "$white" -strokewidth 2 -fill none -draw "polyline 3,11 6,15 11,7"
png ots_switch_off_selected 78x25 -fill "$white" -draw "rectangle 0,5 13,18"
png ots_switch_on_other 78x25 -fill "$white" -draw "rectangle 0,5 13,18" \
    -stroke "$red" -strokewidth 2 -fill none -draw "polyline 3,11 6,15 11,7"
png ots_switch_off_other 78x25 -fill "$lightGrey" -draw "rectangle 0,5 13,18"
# Volume (a loudspeaker, 17 wide) and pan (headphones, 20 wide) at x 20, grey on
# the page and white in the popovers.
speaker() { # name colour
  png "$1" 100x18 -stroke none -fill "$2" -draw "rectangle 20,6 24,12" -draw "polygon 24,6 30,1 30,17 24,12" \
      -stroke "$2" -strokewidth 1.2 -fill none -draw "arc 28,5 36,13 -60,60"
}
phones() { # name colour
  png "$1" 100x18 -stroke "$2" -strokewidth 1.5 -fill none -draw "arc 21,2 39,20 180,360" \
      -stroke none -fill "$2" -draw "rectangle 20,10 23,17" -draw "rectangle 36,10 39,17"
}
speaker ots_volume "$lightGrey"
speaker ots_volume_popover "$white"
phones ots_pan "$lightGrey"
phones ots_pan_popover "$white"
