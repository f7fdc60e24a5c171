#!/usr/bin/env bash
# Draws the pictures of the Release page itself: the front page's three tiles,
# the title-bar buttons, the recent combo's frame, the text buttons, the pack
# view's tools and filters (simple shapes in the program's colours, at the
# sizes the page lays them out). Needs ImageMagick. Run from the repository
# root; writes resources/images/.
set -euo pipefail
out=resources/images
grey='#909090'; green='#2D9C64'; white='#F0F0F0'; dark='#151515'; line='#3E3E3E'
deepGreen='#1E3A2C'

png() { # name size draw-arguments...
  local name=$1 size=$2; shift 2
  convert -size "$size" xc:none "$@" -depth 8 -strip "PNG32:$out/$name.png"
}

# --- Front page tiles, 200 x 193: a framed square with the tile's sign ------------------
frame=(-stroke "$line" -strokewidth 2 -fill "$dark" -draw "roundrectangle 50,20 150,120 12,12")
# New target: a sheet with a plus.
png release_front_new 200x193 "${frame[@]}" -stroke "$grey" -strokewidth 3 -fill none \
    -draw "polyline 78,38 112,38 124,50 124,102 78,102 78,38" -stroke "$green" -strokewidth 4 \
    -draw "line 101,58 101,86" -draw "line 87,72 115,72"
# Open target: a folder.
png release_front_open 200x193 "${frame[@]}" -stroke "$grey" -strokewidth 3 -fill none \
    -draw "polyline 70,48 90,48 96,56 130,56 130,98 70,98 70,48" -stroke "$green" -draw "line 70,66 130,66"
# Merge expansion files: two arrows into one.
png release_front_merge 200x193 "${frame[@]}" -stroke "$grey" -strokewidth 3 -fill none \
    -draw "polyline 72,44 100,70 128,44" -draw "line 100,70 100,100" -stroke "$green" \
    -draw "polyline 90,90 100,102 110,90"

# --- Title bar buttons: open 22 x 20, new, save as and merge 20 x 20 ---------------------
png release_title_open 22x20 -stroke "$grey" -strokewidth 1.6 -fill none \
    -draw "polyline 2,4 8,4 10,6 19,6 19,17 2,17 2,4" -draw "line 2,9 19,9"
png release_title_new 20x20 -stroke "$grey" -strokewidth 1.6 -fill none \
    -draw "polyline 4,2 12,2 16,6 16,18 4,18 4,2" -draw "line 10,8 10,15" -draw "line 6.5,11.5 13.5,11.5"
png release_title_saveas 20x20 -stroke "$grey" -strokewidth 1.6 -fill none \
    -draw "rectangle 3,3 17,17" -draw "rectangle 6,3 14,8" -draw "rectangle 6,12 14,17"
png release_title_merge 20x20 -stroke "$grey" -strokewidth 1.6 -fill none \
    -draw "polyline 3,3 10,10 17,3" -draw "line 10,10 10,18"

# --- The recent combo's frame, 202 x 32 (the combo draws its own arrow) ------------------------------------------------
png release_combo_frame 202x32 -stroke "$line" -strokewidth 1 -fill "$dark" \
    -draw "roundrectangle 0.5,0.5 201.5,31.5 6,6"

# --- Back, Next and Export, 78 x 30 -----------------------------------------------------
png release_text_button 78x30 -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 77.5,29.5 6,6"

# --- Pack view tools, 32 x 50 -----------------------------------------------------------
tool() { # name draw-arguments...
  local name=$1; shift
  png "$name" 32x50 -stroke "$grey" -strokewidth 1.8 -fill none "$@"
}
tool release_tool_calc -draw "rectangle 7,13 25,37" -draw "line 7,20 25,20" -draw "line 12,25 13,25" \
    -draw "line 19,25 20,25" -draw "line 12,31 13,31" -draw "line 19,31 20,31"
tool release_tool_bank -draw "rectangle 6,15 26,35" -draw "line 6,22 26,22" -draw "line 6,29 26,29" -draw "line 13,15 13,35"
tool release_tool_add -draw "circle 16,25 16,14" -draw "line 16,19 16,31" -draw "line 10,25 22,25"
tool release_tool_program -draw "rectangle 6,15 26,35" -draw "line 11,21 21,21" -draw "line 11,25 21,25" -draw "line 11,29 17,29"
tool release_tool_import -draw "line 16,13 16,30" -draw "polyline 10,24 16,30 22,24" -draw "polyline 7,31 7,37 25,37 25,31"

# --- Filters, 72 x 32: the active one framed in green ----------------------------------
png release_filter 72x32 -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 71.5,31.5 6,6"
png release_filter_on 72x32 -stroke "$green" -strokewidth 1 -fill "$deepGreen" -draw "roundrectangle 0.5,0.5 71.5,31.5 6,6"
