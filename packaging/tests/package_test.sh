#!/usr/bin/env bash
# The Debian package: built by CPack from the build tree, unpacked into a
# temporary root; its files, its control fields and dependencies, and the
# unpacked program creating a first cash book.
# Usage: package_test.sh BUILD_DIR VERSION
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
build=$1 version=$2

for tool in cpack dpkg-deb dpkg; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$work/out/saifuna2_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$work/out" >&2; fail "no $(basename "$deb")"; }

root=$work/root
dpkg-deb -x "$deb" "$root"

# Files: the program, its resources exactly as the build wrote them, the
# desktop integration, the voice module pointing at its helper.
[ -x "$root/usr/bin/saifuna2" ] || fail "usr/bin/saifuna2 missing or not executable"
for name in Hinmoku.data sf2help.txt tango.txt Calender.txt; do
  cmp -s "$build/share/saifuna2/$name" "$root/usr/share/saifuna2/$name" ||
    fail "usr/share/saifuna2/$name differs from the build's"
done
src=$here/..
cmp -s "$src/org.saifuna.Saifuna2.desktop" "$root/usr/share/applications/org.saifuna.Saifuna2.desktop" ||
  fail "the .desktop entry is not the one validated"
cmp -s "$build/packaging/org.saifuna.Saifuna2.metainfo.xml" "$root/usr/share/metainfo/org.saifuna.Saifuna2.metainfo.xml" ||
  fail "the metainfo is not the one validated"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.saifuna.Saifuna2.metainfo.xml" ||
  fail "the metainfo does not name release $version"
[ -s "$root/usr/share/icons/hicolor/scalable/apps/org.saifuna.Saifuna2.svg" ] || fail "icon missing"
[ -s "$root/usr/share/doc/saifuna2/copyright" ] || fail "copyright missing"
conf=$root/etc/speech-dispatcher/modules/openjtalk-generic.conf
helper=$(grep -o 'exec [^ ]*' "$conf" | cut -d' ' -f2)
[ "$helper" = /usr/lib/saifuna2/openjtalk-speak ] || fail "the voice module runs '$helper'"
[ -x "$root$helper" ] || fail "$helper is not in the package"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -x /etc/speech-dispatcher/modules/openjtalk-generic.conf >/dev/null ||
  fail "the voice module is not a conffile"

# Control fields.
[ "$(dpkg-deb -f "$deb" Package)" = saifuna2 ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version"
depends=$(dpkg-deb -f "$deb" Depends)
# Every library the program links comes from a package it depends on (or one
# every Debian system has).
listed() { [[ ", $depends, " == *", $1, "* || ", $depends, " == *", $1 ("* ]]; }
for lib in $(readelf -d "$root/usr/bin/saifuna2" | sed -n 's/.*NEEDED.*\[\(.*\)\]/\1/p'); do
  # awk reads to the end: an early exit would end ldconfig with SIGPIPE, which
  # pipefail and set -e turn into a silent stop of the test.
  path=$(ldconfig -p | awk -v n="$lib" '$1 == n && !found { print $NF; found = 1 }')
  [ -n "$path" ] || fail "$lib is not on this system"
  owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null ||
          dpkg -S "/lib/${path#/usr/lib/}" 2>/dev/null || true)
  pkg=${owner%%:*}
  [ -n "$pkg" ] || fail "no package owns $lib"
  priority=$(dpkg-query -W -f='${Priority} ${Essential}' "$pkg" 2>/dev/null || true)
  listed "$pkg" || [[ $priority == required* || $priority == *yes ]] ||
    fail "$lib comes from $pkg, which Depends does not list: $depends"
done
for pkg in speech-dispatcher fonts-noto-cjk; do
  listed "$pkg" || fail "Depends lacks $pkg"
done

# The unpacked program, from its own folder, creates a first cash book.
first_book_run "$root/usr/bin/saifuna2" "$here/first_book.script"
echo "package $(basename "$deb"): ok"
