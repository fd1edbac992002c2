#!/usr/bin/env bash
# The Debian package made from the built tree: named with the project's version, holding the program,
# desktop entry, icons, metainfo, manual page and licence, with dependencies computed from the binary.
set -euo pipefail
build="$1"
version="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack"; }
deb="$out/kelvorn_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$out"; fail "no package named $(basename "$deb")"; }

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
id=org.example.kelvorn
for path in ./usr/bin/kelvorn ./usr/share/applications/$id.desktop ./usr/share/icons/hicolor/scalable/apps/$id.svg \
    ./usr/share/icons/hicolor/48x48/apps/$id.png ./usr/share/icons/hicolor/256x256/apps/$id.png \
    ./usr/share/metainfo/$id.metainfo.xml ./usr/share/man/man1/kelvorn.1 ./usr/share/doc/kelvorn/copyright; do
    grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done

[ "$(dpkg-deb --field "$deb" Package)" = kelvorn ] || fail "package name"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb --field "$deb" Version)"
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -q "\b$lib\b" <<<"$depends" || fail "Depends does not name $lib: $depends"
done
grep -q "libc6 (>=" <<<"$depends" || fail "Depends holds no versions computed from the binary: $depends"
[ -n "$(dpkg-deb --field "$deb" Maintainer)" ] || fail "no maintainer"
[ -n "$(dpkg-deb --field "$deb" Homepage)" ] || fail "no homepage"
dpkg-deb --field "$deb" Description | grep -q "GPL-3.0-or-later" || fail "the description does not name the licence"
echo "package: passed"
