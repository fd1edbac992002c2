#!/usr/bin/env bash
# An install into a temporary prefix puts the program, its desktop entry, icons, metainfo, manual page
# and licence in place under the one id, and desktop-file-validate and appstreamcli pass on them.
set -euo pipefail
build="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
id=org.example.kelvorn
for file in bin/kelvorn share/applications/$id.desktop share/icons/hicolor/scalable/apps/$id.svg \
    share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/256x256/apps/$id.png \
    share/metainfo/$id.metainfo.xml share/man/man1/kelvorn.1 share/doc/kelvorn/copyright share/doc/kelvorn/LICENSE; do
    [ -s "$prefix/$file" ] || fail "$file was not installed"
done
[ -x "$prefix/bin/kelvorn" ] || fail "the program is not executable"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

# The entry and the metainfo name what was installed.
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the desktop entry names another icon"
grep -qx "Exec=kelvorn" "$prefix/share/applications/$id.desktop" || fail "the desktop entry starts another program"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo names another desktop entry"

# Each PNG has the size that its folder names (width and height sit at bytes 16 to 23).
for size in 48 256; do
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png")
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done

# The manual page renders without a warning from the formatter.
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/kelvorn.1" 2>&1 >/dev/null) || true
[ -z "$warnings" ] || fail "the manual page: $warnings"
echo "install validators: passed"
