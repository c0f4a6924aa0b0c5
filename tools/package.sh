#!/bin/sh
# Builds the Debian package (build-pkg/brelt_VERSION_amd64.deb) with Debian's own build flags
# (dpkg-buildflags: hardening on) and checks it as Debian does: lintian on the package,
# appstreamcli on its AppStream description, desktop-file-validate on its desktop entry. Exits 1
# when a check reports an error or a warning lintian's overrides do not explain.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh
missing=""
for p in lintian appstream desktop-file-utils dpkg-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
# Stripped as Debian's own helper strips: the debugging symbols and the compiler's notes go.
mkdir -p build-pkg
printf '#!/bin/sh\nexec strip --remove-section=.comment --remove-section=.note "$@"\n' > build-pkg/debian-strip
chmod +x build-pkg/debian-strip
# The flags are given on every configure (a cache keeps the first ones it read from the environment).
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DBRELT_BUILD_TESTS=OFF -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_STRIP="$PWD/build-pkg/debian-strip" > /dev/null
cmake --build build-pkg -j"$(nproc)"
rm -f build-pkg/brelt_*.deb
(cd build-pkg && cpack -G DEB > /dev/null)
deb=$(ls build-pkg/brelt_*.deb)
echo "Built $deb"
status=0
echo "lintian:"
lintian --info --display-info --pedantic "$deb" | tee build-pkg/lintian.txt
grep -q "^[EW]:" build-pkg/lintian.txt && status=1
echo "appstreamcli validate:"
appstreamcli validate --no-net packaging/brelt.metainfo.xml || status=1
echo "desktop-file-validate:"
# The entry as the package holds it: written at install time, naming /usr/games/brelt.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/brelt.desktop > build-pkg/brelt.desktop
grep -qx "Exec=/usr/games/brelt" build-pkg/brelt.desktop || { echo "Exec: $(grep '^Exec' build-pkg/brelt.desktop)"; status=1; }
desktop-file-validate build-pkg/brelt.desktop && echo "no complaint" || status=1
exit $status
