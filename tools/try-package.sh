#!/bin/sh
# Installs the built package (sh tools/package.sh) on a bare Debian 12 and starts the game from its
# desktop entry's command, as a player's menu would: a folder made by debootstrap once (minbase,
# nothing but Debian's base), apt installing the package with what it depends on, then the entry's
# Exec line run under Xvfb (the display a player has; not part of the package). Prints what apt
# installed, the command, the game's own lines and its exit code after SIGTERM, and leaves a
# screenshot in build-pkg/bare-start.png. A tool, not a test: it needs root and the network.
#   sh tools/try-package.sh [FOLDER]      (default /var/tmp/brelt-bare)
set -eu
cd "$(dirname "$0")/.."
root="${1:-/var/tmp/brelt-bare}"
deb=$(ls build-pkg/brelt_*_amd64.deb)
command -v debootstrap > /dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
[ -f "$root/etc/debian_version" ] || debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian > /dev/null
cp /etc/resolv.conf "$root/etc/resolv.conf"
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
mountpoint -q "$root/dev" || mount --bind /dev "$root/dev"
mountpoint -q "$root/dev/pts" || mount -t devpts devpts "$root/dev/pts"
trap 'umount "$root/dev/pts" "$root/proc" "$root/dev" 2> /dev/null || true' EXIT
chroot "$root" dpkg -r brelt > /dev/null 2>&1 || true
chroot "$root" sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb xauth x11-apps > /dev/null'
cp "$deb" "$root/tmp/"
echo "apt install ./$(basename "$deb") on Debian $(cat "$root/etc/debian_version"):"
chroot "$root" sh -c "DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends /tmp/$(basename "$deb")" |
    grep -E "^(The following NEW|  |Setting up brelt|[0-9]+ upgraded)" | head -20
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/brelt.desktop")
echo "The desktop entry's command: $exec_line"
rm -rf "$root/home/player" && mkdir -p "$root/home/player"
chroot "$root" env HOME=/home/player sh -c "cd /home/player && xvfb-run -a -s '-screen 0 1280x800x24' sh -c '
    $exec_line > /tmp/game.txt 2>&1 &
    game=\$!
    # The first game writes its settings at start; the first frames compile their shaders.
    for i in \$(seq 60); do [ -f /home/player/.config/brelt/settings.toml ] && break; sleep 1; done
    sleep 15
    xwd -root -silent > /tmp/start.xwd
    kill -TERM \$game; wait \$game; echo \"exit code: \$?\"'"
echo "The game said:"; sed 's/^/    /' "$root/tmp/game.txt"
convert "xwd:$root/tmp/start.xwd" build-pkg/bare-start.png && echo "Screenshot: build-pkg/bare-start.png"
