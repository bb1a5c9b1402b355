#!/bin/sh
# Installs every Debian package Corvane needs to build, test and benchmark.
# Safe to run again: apt-get skips what is already there. Uses sudo only when not
# root; without root and without sudo it names the packages to install and stops.
set -eu

PACKAGES="g++ cmake make pkg-config git
  libfltk1.3-dev fluid libglu1-mesa-dev freeglut3-dev libgl1-mesa-dri
  liblua5.1-0-dev libpolyclipping-dev
  libboost-system-dev libboost-thread-dev libboost-date-time-dev libboost-filesystem-dev
  libgtest-dev libgmock-dev
  xvfb xauth xdotool socat time imagemagick
  clang libclang-rt-14-dev
  printcore"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
  elif command -v sudo > /dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "install-deps.sh: not root and no sudo; as root run: apt-get install$missing" >&2
    exit 1
  fi
  echo "Installing:$missing"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
