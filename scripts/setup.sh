#!/usr/bin/env bash
# Installs, as root, exactly the Debian packages the build and the tests need
# that are missing. Quick when nothing is missing. --run: only what building,
# installing and running the program needs; --bench: the benchmarks' peers too.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config binutils
  zlib1g-dev libjpeg62-turbo-dev
  # the scanner library's header (SANE itself is loaded at run time)
  libsane-dev
  # the desktop's opener, which the shell runs to open documents and addresses
  xdg-utils
  # the display backend (Qt over X11) and the fonts of the program's Japanese texts
  qt6-base-dev libx11-dev libxcb1-dev fonts-ipafont-gothic fonts-dejavu-core
  # SANE with its test device, and scanimage, which tells whether a scanner is there
  libsane1 sane-utils
  # the scripted session: a virtual screen, pointer input, ImageMagick reading the scans
  xvfb xauth xdotool imagemagick
)
[[ "${1:-}" == "--run" ]] || packages+=(
  libgtest-dev libgmock-dev
  # the test programs' linker
  lld
  # fuzzing
  clang-14 libclang-rt-14-dev
  # oracles: independent programs that read what we write and write what we read
  libtiff-tools pngcheck libjpeg-turbo-progs netpbm giflib-tools
  # screen tests: keyboard layouts (setxkbmap, xkbcomp)
  x11-xkb-utils
  # file(1): format, size, depth and resolution of BMP, PCX, PNG and JPEG files
  file
  # screen tests: the clipboard from outside (the rest comes with the program's packages)
  xclip
  # a writer ended by a signal at a chosen system call
  strace
  # screen tests of the program on a desktop: a window manager
  openbox
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(libbenchmark-dev libtiff-dev libpng-dev libturbojpeg0-dev libopencv-dev libvips-dev)
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} > 0)); then
  echo "setup: installing ${missing[*]}"
  apt_get=(apt-get)
  [[ $(id -u) -eq 0 ]] || apt_get=(sudo apt-get)
  "${apt_get[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
