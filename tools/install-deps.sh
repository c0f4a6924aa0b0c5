#!/bin/sh
# Installs everything the game, its tests and its content generator need, from Debian's packages.
# Quick when all is present: apt is only called for what is missing.
set -eu

PACKAGES="build-essential cmake pkg-config git
libglfw3-dev libglew-dev libglm-dev libbullet-dev libassimp-dev libfreeimage-dev
libimgui-dev libopenal-dev libsndfile1-dev libvorbis-dev libmp3lame-dev libtomlplusplus-dev fonts-dejavu-core nettle-dev
libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev
libgl1-mesa-dri libgl-dev mesa-utils
libgtest-dev libgmock-dev libbenchmark-dev
xvfb xauth xdotool imagemagick x11-utils valgrind tesseract-ocr tesseract-ocr-eng man-db
desktop-file-utils appstream"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    echo "Installing:$missing"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
