#!/usr/bin/env bash
# Installs what Halvane needs to build, test and run on Debian 12.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang
  libgtest-dev libgmock-dev libbenchmark-dev
  juce-modules-source libtinyxml2-dev libminizip-dev libfreexl-dev libasound2-dev zlib1g-dev
  xvfb xauth x11-apps imagemagick fonts-wqy-microhei
  libx11-dev  # the editor-process tests close the editor's window as a window manager would
  shared-mime-info desktop-file-utils xdg-utils
  libxml2-utils  # xmllint, the reference reader of the MIDI-device export's test
  alsa-utils  # its sounds are real-world input of the WAV tests
  timgm6mb-soundfont  # a real General MIDI bank for the SoundFont reader's test and the benchmarks
  libfluidsynth-dev  # the preview engine's comparison benchmark only; the editor never links it
  fluid-soundfont-gm  # the large bank of the conversion and expansion export benchmarks
  # Real MIDI files, their note counts and a tune made with abc2midi for the MIDI reader's tests.
  openttd-openmsx midicsv abcmidi
  # The icon program: rendering the drawings, the .ico files and their checks,
  # and the cross compiler of its Windows form.
  librsvg2-bin icoutils g++-mingw-w64-i686 binutils-mingw-w64-i686
  # Two independent spreadsheet writers for the voice-mapping workbook fixtures,
  # a reference reader of their values, and a reference MIDI file reader.
  python3-openpyxl python3-xlwt xlsx2csv python3-mido
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
