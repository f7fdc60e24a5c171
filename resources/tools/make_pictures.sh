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
  icon "page_voice$suffix" "$c" -draw "path 'M 12,39 Q 18,17 24,39 T 36,39 T 48,39'"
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

# Common controls: close and minimise marks, combo and value boxes, slider parts
# and the popover backgrounds (sizes as the controls draw them).
red='#BC3D59'; dark='#151515'; line='#3E3E3E'
convert -size 20x20 xc:none -stroke "$grey" -strokewidth 2 -draw "line 5,5 15,15" -draw "line 15,5 5,15" \
        -depth 8 -strip "PNG32:$out/close.png"
convert -size 20x20 xc:none -stroke "$grey" -strokewidth 2 -draw "line 5,14 15,14" \
        -depth 8 -strip "PNG32:$out/minimise.png"
convert -size 250x50 xc:none -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 249.5,49.5 6,6" \
        -depth 8 -strip "PNG32:$out/combo_background.png"
convert -size 48x22 xc:none -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 47.5,21.5 4,4" \
        -depth 8 -strip "PNG32:$out/value_box.png"
convert -size 18x18 xc:none -stroke "$grey" -strokewidth 1 -fill "$white" -draw "circle 9,9 9,1.5" \
        -stroke none -fill "$red" -draw "circle 9,9 9,5" -depth 8 -strip "PNG32:$out/slider_thumb.png"
convert -size 11x15 xc:none -stroke none -fill "$grey" -draw "rectangle 3,0 7,8" -draw "polygon 0,8 10,8 5,14" \
        -depth 8 -strip "PNG32:$out/slider_arrow_down.png"
convert -size 11x15 xc:none -stroke none -fill "$grey" -draw "polygon 5,0 10,6 0,6" -draw "rectangle 3,6 7,14" \
        -depth 8 -strip "PNG32:$out/slider_arrow_up.png"
convert -size 4x186 xc:"$line" -depth 8 -strip "PNG32:$out/vslider_track.png"
convert -size 18x14 xc:none -stroke "$grey" -strokewidth 1 -fill "$white" -draw "roundrectangle 0.5,0.5 17.5,13.5 3,3" \
        -stroke "$grey" -draw "line 4,7 13,7" -depth 8 -strip "PNG32:$out/vslider_thumb.png"
# Popover backgrounds: the wide one leaves room for the value box further right.
convert -size 380x71 xc:none -stroke "$grey" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,6.5 379.5,70.5 6,6" \
        -stroke none -fill "$dark" -draw "polygon 182,7 190,0 198,7" -depth 8 -strip "PNG32:$out/popover_background.png"
convert -size 380x71 xc:none -stroke "$grey" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,6.5 379.5,70.5 6,6" \
        -stroke none -fill "$dark" -draw "polygon 182,7 190,0 198,7" -stroke "$line" -draw "line 250,10 250,28" \
        -depth 8 -strip "PNG32:$out/popover_background_wide.png"

# Device dialog: the Connect face (caption drawn on top), refresh and export
# marks, and the lamp beside a connected list.
convert -size 180x40 xc:none -stroke "$green" -strokewidth 1 -fill '#1E3A2C' -draw "roundrectangle 0.5,0.5 179.5,39.5 6,6" \
        -depth 8 -strip "PNG32:$out/device_connect.png"
convert -size 80x40 xc:none -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 79.5,39.5 6,6" \
        -stroke "$grey" -strokewidth 2.5 -fill none -draw "arc 30,10 50,30 -60,240" \
        -stroke none -fill "$grey" -draw "polygon 45,8 53,13 45,18" -depth 8 -strip "PNG32:$out/device_refresh.png"
convert -size 60x50 xc:none -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 59.5,49.5 6,6" \
        -stroke "$grey" -strokewidth 2.5 -fill none -draw "line 22,22 22,36" -draw "line 22,36 38,36" -draw "line 38,36 38,22" -draw "line 30,31 30,14" \
        -stroke none -fill "$grey" -draw "polygon 24,17 30,10 36,17" -depth 8 -strip "PNG32:$out/device_export.png"
convert -size 20x20 xc:none -stroke none -fill "$green" -draw "circle 10,10 10,3" \
        -fill '#8FE0B4' -draw "circle 8,8 8,6" -depth 8 -strip "PNG32:$out/device_lamp.png"
# Keyboard keys, opaque RGB, each in its state colour with a darker edge so
# neighbouring keys stay apart. key name size colour edge
key() {
  convert -size "$2" xc:"$3" -fill none -stroke "$4" -strokewidth 1 \
          -draw "rectangle 0,0 $(( ${2%x*} - 1 )),$(( ${2#*x} - 1 ))" -depth 8 -strip "PNG24:$out/$1.png"
}
# The piano keyboard of the arpeggio and style editors.
key key_white          18x131 '#FFFFFF' '#9A9A9A'
key key_white_on       18x131 '#BC3D59' '#7A2639'
key key_black          16x82  '#000000' '#3A3A3A'
key key_black_on       16x82  '#BC3D59' '#7A2639'
# The voice editor's keyboard.
key vkey_white         14x51  '#FFFFFF' '#9A9A9A'
key vkey_white_current 14x51  '#740C21' '#4A0714'
key vkey_white_special 14x51  '#439C60' '#2B663E'
key vkey_white_silent  14x51  '#B0B0B0' '#7C7C7C'
key vkey_white_pressed 14x51  '#BC3D59' '#7A2639'
key vkey_black         10x33  '#202020' '#484848'
key vkey_black_current 10x33  '#740C21' '#4A0714'
key vkey_black_silent  10x33  '#636363' '#3E3E3E'
key vkey_black_pressed 10x33  '#BC3D59' '#7A2639'

# Voice conversion window: the browse mark of a path row and the Convert face
# (caption drawn on top).
convert -size 60x50 xc:none -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 59.5,49.5 6,6" \
        -stroke "$grey" -strokewidth 2 -fill none -draw "polyline 16,18 16,35 44,35 44,21 29,21 26,18 16,18" \
        -stroke none -fill "$grey" -draw "circle 24,28 25.2,28" -draw "circle 30,28 31.2,28" -draw "circle 36,28 37.2,28" \
        -depth 8 -strip "PNG32:$out/convert_browse.png"
convert -size 180x40 xc:none -stroke "$green" -strokewidth 1 -fill '#1E3A2C' -draw "roundrectangle 0.5,0.5 179.5,39.5 6,6" \
        -depth 8 -strip "PNG32:$out/convert_button.png"
# Voice page: the title strip's open, new and save marks, the Common/Sample
# switch, the front page's and the create dialog's tiles (caption drawn below
# the picture, in its lowest 60 pixels) and the dialog's OK face.
convert -size 22x20 xc:none -stroke "$grey" -strokewidth 1.5 -fill none \
        -draw "polyline 2,5 2,17 19,17 19,7 10,7 8,4 2,4 2,5" -draw "line 7,12 14,12" \
        -draw "polyline 11,9 14,12 11,15" -depth 8 -strip "PNG32:$out/voice_open.png"
convert -size 20x20 xc:none -stroke "$grey" -strokewidth 1.5 -fill none \
        -draw "polyline 4,2 12,2 16,6 16,18 4,18 4,2" -draw "line 10,8 10,14" -draw "line 7,11 13,11" \
        -depth 8 -strip "PNG32:$out/voice_new.png"
convert -size 20x20 xc:none -stroke "$grey" -strokewidth 1.5 -fill none \
        -draw "polyline 3,3 14,3 17,6 17,17 3,17 3,3" -draw "rectangle 6,3 13,8" -draw "rectangle 6,12 14,17" \
        -depth 8 -strip "PNG32:$out/voice_save.png"
convert -size 102x32 xc:none -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 101.5,31.5 6,6" \
        -depth 8 -strip "PNG32:$out/voice_switch.png"
convert -size 102x32 xc:none -stroke "$green" -strokewidth 1 -fill '#1E3A2C' -draw "roundrectangle 0.5,0.5 101.5,31.5 6,6" \
        -depth 8 -strip "PNG32:$out/voice_switch_down.png"
tile() { # name border fill mark-colour draw-commands...
  local name=$1 border=$2 fill=$3 mark=$4; shift 4
  convert -size 200x193 xc:none -stroke "$border" -strokewidth 2 -fill "$fill" \
          -draw "roundrectangle 45,6 155,116 10,10" -stroke "$mark" -strokewidth 4 -fill none "$@" \
          -depth 8 -strip "PNG32:$out/$name.png"
}
openMark=(-draw "polyline 70,44 70,92 132,92 132,56 100,56 94,46 70,46 70,44" -draw "line 86,74 114,74" -draw "polyline 104,64 114,74 104,84")
voiceMark=(-draw "path 'M 66,61 Q 76,31 86,61 T 106,61 T 126,61 T 136,61'")
drumMark=(-draw "ellipse 100,52 32,10 0,360" -draw "line 68,52 68,86" -draw "line 132,52 132,86" -draw "ellipse 100,86 32,10 0,180" \
          -strokewidth 3 -draw "line 72,24 92,46" -draw "line 128,24 108,46")
tile voice_front_open    "$line" "$dark" "$grey" "${openMark[@]}"
tile voice_front_general "$line" "$dark" "$grey" "${voiceMark[@]}"
tile voice_front_drum    "$line" "$dark" "$grey" "${drumMark[@]}"
tile voice_create_general      "$line"  "$dark"    "$grey"  "${voiceMark[@]}"
tile voice_create_general_down "$green" '#1E3A2C' "$green" "${voiceMark[@]}"
tile voice_create_drum         "$line"  "$dark"    "$grey"  "${drumMark[@]}"
tile voice_create_drum_down    "$green" '#1E3A2C' "$green" "${drumMark[@]}"
convert -size 180x40 xc:none -stroke "$green" -strokewidth 1 -fill "$green" -draw "roundrectangle 0.5,0.5 179.5,39.5 6,6" \
        -depth 8 -strip "PNG32:$out/voice_ok.png"
# Voice pages' popovers: the panel under the slider, the value bubbles (the
# small one of the audition velocity) and the step buttons; the dialog button
# of the note choice (caption drawn on top).
convert -size 430x60 xc:none -stroke "$grey" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 429.5,59.5 8,8" \
        -depth 8 -strip "PNG32:$out/popover_panel.png"
convert -size 64x30 xc:none -stroke none -fill "$red" -draw "roundrectangle 0,0 63,29 8,8" \
        -depth 8 -strip "PNG32:$out/popover_bubble.png"
convert -size 28x22 xc:none -stroke none -fill "$red" -draw "roundrectangle 0,0 27,21 6,6" \
        -depth 8 -strip "PNG32:$out/popover_bubble_small.png"
step() { # name fill draw-commands...
  local name=$1 fill=$2; shift 2
  convert -size 24x24 xc:none -stroke "$grey" -strokewidth 1 -fill "$fill" -draw "roundrectangle 0.5,0.5 23.5,23.5 5,5" \
          -stroke "$white" -strokewidth 2 "$@" -depth 8 -strip "PNG32:$out/$name.png"
}
minus=(-draw "line 7,12 17,12")
step popover_step_down         "$dark"  "${minus[@]}"
step popover_step_down_pressed "$green" "${minus[@]}"
step popover_step_up           "$dark"  "${minus[@]}" -draw "line 12,7 12,17"
step popover_step_up_pressed   "$green" "${minus[@]}" -draw "line 12,7 12,17"
convert -size 180x40 xc:none -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 179.5,39.5 6,6" \
        -depth 8 -strip "PNG32:$out/voice_dialog_button.png"
convert -size 180x40 xc:none -stroke "$green" -strokewidth 1 -fill "$green" -draw "roundrectangle 0.5,0.5 179.5,39.5 6,6" \
        -depth 8 -strip "PNG32:$out/voice_dialog_button_down.png"
# Sample page: the audition-velocity face and the drum-key box (text drawn on
# top), the sub-page tabs, and the Add, Delete, Solo and Mute buttons.
convert -size 26x22 xc:none -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 25.5,21.5 4,4" \
        -depth 8 -strip "PNG32:$out/sample_velocity.png"
convert -size 100x30 xc:none -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 99.5,29.5 5,5" \
        -depth 8 -strip "PNG32:$out/sample_note_box.png"
convert -size 80x30 xc:none -stroke none -fill "$dark" -draw "rectangle 0,0 79,29" \
        -depth 8 -strip "PNG32:$out/sample_tab.png"
convert -size 80x30 xc:none -stroke none -fill "$dark" -draw "rectangle 0,0 79,29" -fill "$green" -draw "rectangle 0,27 79,29" \
        -depth 8 -strip "PNG32:$out/sample_tab_on.png"
mark() { # name border fill mark-colour draw-commands...
  local name=$1 border=$2 fill=$3 colour=$4; shift 4
  convert -size 24x24 xc:none -stroke "$border" -strokewidth 1 -fill "$fill" -draw "roundrectangle 0.5,0.5 23.5,23.5 5,5" \
          -stroke "$colour" -strokewidth 2 -fill none "$@" -depth 8 -strip "PNG32:$out/$name.png"
}
plus=(-draw "line 6,12 18,12" -draw "line 12,6 12,18")
cross=(-draw "line 7,7 17,17" -draw "line 17,7 7,17")
mark sample_add         "$line"  "$dark"    "$grey"  "${plus[@]}"
mark sample_add_down    "$green" '#1E3A2C' "$green" "${plus[@]}"
mark sample_delete      "$line"  "$dark"    "$grey"  "${cross[@]}"
mark sample_delete_down "$green" '#1E3A2C' "$green" "${cross[@]}"
letter=(-stroke none -font DejaVu-Sans-Bold -pointsize 14 -gravity center)
mark sample_solo        "$line"  "$dark"    "$grey"  "${letter[@]}" -fill "$grey"  -annotate +0+0 S
mark sample_solo_on     "$green" '#1E3A2C' "$green" "${letter[@]}" -fill "$green" -annotate +0+0 S
mark sample_mute        "$line"  "$dark"    "$grey"  "${letter[@]}" -fill "$grey"  -annotate +0+0 M
mark sample_mute_on     "$red"   '#3A1620' "$red"   "${letter[@]}" -fill "$red"   -annotate +0+0 M
# The value field of the envelope and LFO editors' rows (text drawn on top).
convert -size 40x30 xc:none -stroke "$line" -strokewidth 1 -fill "$dark" -draw "roundrectangle 0.5,0.5 39.5,29.5 4,4" \
        -depth 8 -strip "PNG32:$out/point_value_field.png"
