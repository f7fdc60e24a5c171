#!/usr/bin/env bash
# Draws the Style page's pictures (simple shapes in the program's colours, at
# the sizes the page lays them out). Needs ImageMagick. Run from the repository
# root; writes resources/images/.
set -euo pipefail
out=resources/images
grey='#909090'; green='#2D9C64'; white='#F0F0F0'; dark='#151515'; line='#3E3E3E'
deepGreen='#1E3A2C'; dim='#505050'

png() { # name size draw-arguments...
  local name=$1 size=$2; shift 2
  convert -size "$size" xc:none "$@" -depth 8 -strip "PNG32:$out/$name.png"
}

# Title bar: open (a folder) and export (an arrow leaving a tray).
png style_open 22x20 -stroke "$grey" -strokewidth 1.5 -fill none \
    -draw "polyline 2,5 2,17 20,17 20,7 10,7 8,4 2,4 2,5"
png style_export 20x20 -stroke "$grey" -strokewidth 1.5 -fill none \
    -draw "polyline 3,11 3,17 17,17 17,11" -draw "line 10,13 10,3" \
    -stroke none -fill "$grey" -draw "polygon 6,6 10,1 14,6"

# The Chord and Sound tabs, and the frame of the section box (the box draws its own arrow).
png style_tab 102x32 -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 101.5,40 6,6"
png style_tab_on 102x32 -stroke "$green" -strokewidth 1 -fill "$deepGreen" -draw "roundrectangle 0.5,0.5 101.5,40 6,6"
png style_section_frame 122x32 -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 121.5,31.5 6,6"

# Back, Next and Finish (caption drawn on top).
png style_nav_button 78x30 -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 77.5,29.5 6,6"

# The standard dialog button (caption drawn on top) and the tempo field's frame.
png style_dialog_button 180x40 -stroke "$green" -strokewidth 1 -fill "$deepGreen" -draw "roundrectangle 0.5,0.5 179.5,39.5 6,6"
png style_tempo_frame 180x50 -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 179.5,49.5 6,6"

# A face with a mark: name size corner stroke fill mark-colour pointsize mark.
face() {
  local w=${2%x*} h=${2#*x}
  png "$1" "$2" -stroke "$4" -strokewidth 1 -fill "$5" -draw "roundrectangle 0.5,0.5 $((w - 1)).5,$((h - 1)).5 $3,$3" \
      -stroke none -fill "$6" -font DejaVu-Sans-Bold -pointsize "$7" -gravity center -annotate +0+0 "$8"
}

# Section page: an "empty" and a "used" picture per mark. Intros and endings
# share I-III, mains and fills share A-D, the break has its own. The used face
# leaves the top left for the tempo and the bottom right for the signature.
# Apply-settings dialog: an unselected and a selected picture per mark.
for pair in intro_1:I intro_2:II intro_3:III main_1:A main_2:B main_3:C main_4:D break://; do
  name=${pair%%:*} mark=${pair#*:}
  face "style_seg_${name}_empty" 150x50 8 "$line" '#1C1C1C' "$dim" 22 "$mark"
  face "style_seg_${name}_used" 150x50 8 "$green" "$deepGreen" "$green" 22 "$mark"
  face "style_apply_${name}_off" 100x50 8 "$line" '#1C1C1C' "$grey" 20 "$mark"
  face "style_apply_${name}_on" 100x50 8 "$green" "$green" "$white" 20 "$mark"
done
# The mark before a used section's tempo: a small metronome.
png style_seg_icon 6x12 -stroke none -fill "$white" -draw "polygon 1,11 3,0 5,11"

# Step-two tool buttons: a dark rounded face with a light symbol.
tool() { # name draw-arguments...
  local name=$1; shift
  png "style_tool_$name" 80x32 -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 79.5,31.5 6,6" \
      -stroke "$white" -strokewidth 1.5 -fill none "$@"
}
tool load -draw "polyline 33,6 43,6 48,11 48,26 33,26 33,6" -draw "polyline 43,6 43,11 48,11"
tool save -draw "polyline 31,6 46,6 50,10 50,26 31,26 31,6" -draw "rectangle 35,6 45,12" -draw "rectangle 35,18 46,26"
tool copy -draw "rectangle 30,10 42,22" -draw "polyline 34,10 34,6 46,6 46,18 42,18" \
      -draw "line 50,16 56,16" -draw "line 53,13 53,19"
tool reset -draw "arc 31,7 49,25 -60,240" -stroke none -fill "$white" -draw "polygon 44,5 51,9 44,13"

# Channel switches, 36 x 22.
png style_switch_off 36x22 -stroke "$line" -strokewidth 1 -fill '#202020' -draw "roundrectangle 0.5,0.5 35.5,21.5 10,10" \
    -stroke none -fill "$grey" -draw "circle 11,11 11,4"
png style_switch_on 36x22 -stroke "$green" -strokewidth 1 -fill "$green" -draw "roundrectangle 0.5,0.5 35.5,21.5 10,10" \
    -stroke none -fill "$white" -draw "circle 25,11 25,4"

# Chord-table page: the two faces of a mute cell, 68 x 29 (nothing muted: a
# short dash; something muted: a filled square).
png style_mute_blank 68x29 -stroke "$white" -strokewidth 1 -fill none -draw "rectangle 0.5,0.5 67.5,28.5" \
    -stroke none -fill "$grey" -draw "rectangle 28,14 40,15"
png style_mute_mark 68x29 -stroke "$white" -strokewidth 1 -fill none -draw "rectangle 0.5,0.5 67.5,28.5" \
    -stroke none -fill "$grey" -draw "rectangle 27,8 41,21"

# Chord-type and mute dialogs: a chord type unselected (playing) and selected
# (chosen or muted), 140 x 40; a root playing and muted, 100 x 50; the group
# buttons, 78 x 30 and 112 x 30.
png style_chord_type 140x40 -stroke "$line" -strokewidth 1 -fill '#1C1C1C' -draw "roundrectangle 0.5,0.5 139.5,39.5 6,6"
png style_chord_type_on 140x40 -stroke "$green" -strokewidth 1 -fill "$green" -draw "roundrectangle 0.5,0.5 139.5,39.5 6,6"
png style_root_playing 100x50 -stroke "$line" -strokewidth 1 -fill '#1C1C1C' -draw "roundrectangle 0.5,0.5 99.5,49.5 8,8"
png style_root_muted 100x50 -stroke "$green" -strokewidth 1 -fill "$green" -draw "roundrectangle 0.5,0.5 99.5,49.5 8,8"
png style_group 78x30 -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 77.5,29.5 6,6"
png style_group_wide 112x30 -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 111.5,29.5 6,6"

# Note-range dialog: the shade over the keys outside the range (stretched)
# and the face of the hidden note buttons, 102 x 32.
png style_shade 1x1 -fill black -draw "point 0,0"
png style_note_button 102x32 -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 101.5,31.5 6,6"
