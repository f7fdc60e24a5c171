#!/usr/bin/env bash
# Draws the pictures of the Arpeggio page's panels (simple shapes in the
# program's colours, at the sizes the panels lay them out). Needs ImageMagick.
# Run from the repository root; writes resources/images/.
set -euo pipefail
out=resources/images
grey='#909090'; green='#2D9C64'; white='#F0F0F0'; dark='#151515'; line='#3E3E3E'
deepGreen='#1E3A2C'; red='#BC3D59'; cell='#1C1C1C'

png() { # name size draw-arguments...
  local name=$1 size=$2; shift 2
  convert -size "$size" xc:none "$@" -depth 8 -strip "PNG32:$out/$name.png"
}
# A rounded face: name size corner stroke fill [more draw-arguments...]
face() {
  local name=$1 size=$2 corner=$3 stroke=$4 fill=$5; shift 5
  local w=${size%x*} h=${size#*x}
  png "$name" "$size" -stroke "$stroke" -strokewidth 1 -fill "$fill" \
      -draw "roundrectangle 0.5,0.5 $((w - 1)).5,$((h - 1)).5 $corner,$corner" "$@"
}

# Step grid, 40 x 38: an empty cell, a cell the step plays and a cell a tie holds.
face arp_cell_empty 40x38 3 "$line" "$cell"
face arp_cell_note 40x38 3 "$green" "$green"
face arp_cell_held 40x38 3 "$green" "$deepGreen" -stroke none -fill "$green" -draw "rectangle 4,17 35,20"
# Step headers (the number is drawn on top): normal, selected and playing;
# 40 x 38 on the page, 40 x 35 in the professional editor.
for size in 40x38:arp_header 40x35:arp_pro_header; do
  s=${size%%:*} n=${size#*:}
  face "$n" "$s" 3 "$line" "$dark"
  face "${n}_selected" "$s" 3 "$green" "$green"
  face "${n}_playing" "$s" 3 "$red" "$red"
done
# The frame round the field that has the focus.
png arp_pro_highlight 40x35 -stroke "$green" -strokewidth 2 -fill "$deepGreen" -draw "rectangle 1,1 38,33"

# Controls panel: its background, the backings of its boxes and fields, the
# two looks of a switch (an empty and a ticked box; the caption is drawn
# right of it).
face arp_ctrl_background 784x368 8 "$line" "$dark" -stroke "$line" -draw "line 24,185 759,185"
face arp_field_80 80x30 4 "$line" "$cell"
face arp_field_90 90x30 4 "$line" "$cell"
face arp_field_60 60x30 4 "$line" "$cell"
face arp_field_110 110x30 4 "$line" "$cell"
png arp_switch_off 135x40 -stroke "$grey" -strokewidth 1.5 -fill "$cell" -draw "roundrectangle 4.5,10.5 24.5,30.5 3,3"
png arp_switch_on 135x40 -stroke "$green" -strokewidth 1.5 -fill "$green" -draw "roundrectangle 4.5,10.5 24.5,30.5 3,3" \
    -stroke "$white" -strokewidth 2.5 -fill none -draw "polyline 8,20 13,25 21,15"

# Basic type buttons, 180 x 200: a pattern of notes over the caption line.
basic() { # name draw-arguments-of-the-notes...
  local name=$1; shift
  face "arp_basic_$name" 180x200 10 "$line" "$cell" -stroke none -fill "$grey" "$@"
  face "arp_basic_${name}_on" 180x200 10 "$green" "$deepGreen" -stroke none -fill "$white" "$@"
}
# One draw text of note bars 18 x 8 at the given top-left corners.
bars() {
  local text=""
  while [ $# -gt 1 ]; do text+="rectangle $1,$2 $(($1 + 18)),$(($2 + 8)) "; shift 2; done
  echo "$text"
}
basic up -draw "$(bars 36 110 64 90 92 70 120 50)"
basic down -draw "$(bars 36 50 64 70 92 90 120 110)"
basic alt_1 -draw "$(bars 36 110 64 70 92 90 120 50)"
basic alt_2 -draw "$(bars 36 50 64 90 92 70 120 110)"
basic asplayed -draw "$(bars 36 90 64 50 92 110 120 70)"
basic random -draw "$(bars 36 70 64 110 92 50 120 90)" -draw "circle 150,40 150,36" -draw "circle 30,40 30,36"

# The trigger-key window's buttons, 180 x 40 (caption drawn on top).
face arp_dialog_button 180x40 6 "$green" "$deepGreen"

# Professional page title bar, 27 x 20: back, play, stop and the indicator.
png arp_pro_back 27x20 -stroke "$grey" -strokewidth 2 -fill none -draw "polyline 14,3 6,10 14,17" -draw "line 6,10 23,10"
png arp_pro_play 27x20 -stroke none -fill "$green" -draw "polygon 8,2 22,10 8,18"
png arp_pro_stop 27x20 -stroke none -fill "$red" -draw "rectangle 7,3 20,16"
png arp_pro_indicator 27x20 -stroke "$line" -strokewidth 1.5 -fill none -draw "roundrectangle 1.5,2.5 25.5,17.5 3,3" \
    -stroke none -fill "$grey" -draw "circle 13.5,10 13.5,6"

# Phrase panel: the dial face (its ring is drawn by the panel), play and stop
# in its middle, the position marker and the box backings (50 high).
png arp_dial 228x228 -stroke "$line" -strokewidth 2 -fill "$cell" -draw "circle 114,114 114,30" \
    -stroke "$line" -strokewidth 2 -draw "line 114,16 114,26" -draw "line 114,202 114,212" \
    -draw "line 16,114 26,114" -draw "line 202,114 212,114"
png arp_phrase_play 103x103 -stroke "$green" -strokewidth 2 -fill "$deepGreen" -draw "circle 51.5,51.5 51.5,2" \
    -stroke none -fill "$green" -draw "polygon 40,30 74,51.5 40,73"
png arp_phrase_stop 103x103 -stroke "$red" -strokewidth 2 -fill '#3A1E25' -draw "circle 51.5,51.5 51.5,2" \
    -stroke none -fill "$red" -draw "rectangle 35,35 68,68"
png arp_dial_marker 23x23 -stroke "$white" -strokewidth 2 -fill "$red" -draw "circle 11.5,11.5 11.5,3"
face arp_phrase_box 90x50 6 "$line" "$cell"
face arp_phrase_box_wide 100x50 6 "$line" "$cell"
face arp_phrase_box_136 136x50 6 "$line" "$cell"

# --- The page itself -------------------------------------------------------------
# Title bar marks: open (a folder), new (a page with a plus), save (a disk),
# synth controls (three sliders) and batch conversion (two pages and an arrow).
png arp_open 22x20 -stroke "$grey" -strokewidth 1.5 -fill none \
    -draw "polyline 2,5 2,17 19,17 19,7 10,7 8,4 2,4 2,5" -draw "line 7,12 14,12" -draw "polyline 11,9 14,12 11,15"
png arp_new 20x20 -stroke "$grey" -strokewidth 1.5 -fill none \
    -draw "polyline 4,2 12,2 16,6 16,18 4,18 4,2" -draw "line 10,8 10,14" -draw "line 7,11 13,11"
png arp_save 20x20 -stroke "$grey" -strokewidth 1.5 -fill none \
    -draw "polyline 3,3 14,3 17,6 17,17 3,17 3,3" -draw "rectangle 6,3 13,8" -draw "rectangle 6,12 14,17"
png arp_synth 20x20 -stroke "$grey" -strokewidth 1.5 -fill none \
    -draw "line 5,2 5,18" -draw "line 10,2 10,18" -draw "line 15,2 15,18" \
    -stroke none -fill "$grey" -draw "rectangle 2,11 8,14" -draw "rectangle 7,5 13,8" -draw "rectangle 12,13 18,16"
png arp_batch 20x20 -stroke "$grey" -strokewidth 1.5 -fill none \
    -draw "polyline 2,5 8,5 8,15 2,15 2,5" -draw "polyline 12,5 18,5 18,15 12,15 12,5" \
    -stroke none -fill "$grey" -draw "polygon 8,8 12,10 8,12"

# Front page and create window tiles, 200 x 193: a mark in a rounded square
# whose caption is drawn in the lowest 60 pixels.
tile() { # name border fill mark-colour draw-arguments...
  local name=$1 border=$2 fill=$3 mark=$4; shift 4
  png "$name" 200x193 -stroke "$border" -strokewidth 2 -fill "$fill" -draw "roundrectangle 45,6 155,116 10,10" \
      -stroke none -fill "$mark" "$@"
}
openMark=(-stroke "$grey" -strokewidth 4 -fill none -draw "polyline 70,44 70,92 132,92 132,56 100,56 94,46 70,46 70,44" \
          -draw "line 86,74 114,74" -draw "polyline 104,64 114,74 104,84")
basicMark=(-draw "$(bars 64 86 84 70 104 54 124 38)")
stepMark=(-draw "rectangle 62,30 74,42" -draw "rectangle 78,54 90,66" -draw "rectangle 94,42 106,54"
          -draw "rectangle 110,66 122,78" -draw "rectangle 126,30 138,42" -draw "rectangle 62,78 74,90" -draw "rectangle 110,30 122,42")
phraseMark=(-draw "rectangle 62,70 92,78" -draw "rectangle 96,50 112,58" -draw "rectangle 116,60 140,68" \
            -draw "rectangle 70,36 100,44" -stroke "$grey" -strokewidth 1 -draw "line 60,96 140,96")
tile arp_front_open "$line" "$dark" "$grey" "${openMark[@]}"
for kind in basic step phrase; do
  eval "mark=(\"\${${kind}Mark[@]}\")"
  tile "arp_front_$kind" "$line" "$dark" "$grey" "${mark[@]}"
  tile "arp_create_$kind" "$line" "$dark" "$grey" "${mark[@]}"
  tile "arp_create_${kind}_on" "$green" "$deepGreen" "$green" "${mark[@]}"
done

# Preview area: the voice button's face, the two looks of the keyboard latch
# (an empty and a ticked box; the caption is drawn right of it), Preview and Stop.
face arp_voice_button 290x40 6 "$line" "$cell"
png arp_latch_off 200x40 -stroke "$grey" -strokewidth 1.5 -fill "$cell" -draw "roundrectangle 4.5,10.5 24.5,30.5 3,3"
png arp_latch_on 200x40 -stroke "$green" -strokewidth 1.5 -fill "$green" -draw "roundrectangle 4.5,10.5 24.5,30.5 3,3" \
    -stroke "$white" -strokewidth 2.5 -fill none -draw "polyline 8,20 13,25 21,15"
face arp_preview 180x40 6 "$green" "$green"
face arp_stop 180x40 6 "$red" "$red"
# The step area's boxes.
face arp_field_130 130x30 4 "$line" "$cell"

# Batch conversion window: the frame of the folder's path and the folder button.
face arp_folder_field 527x40 6 "$line" "$dark"
png arp_browse 70x40 -stroke "$line" -strokewidth 1 -fill "$cell" -draw "roundrectangle 0.5,0.5 69.5,39.5 6,6" \
    -stroke "$grey" -strokewidth 2 -fill none -draw "polyline 21,12 21,29 49,29 49,15 34,15 31,12 21,12"
