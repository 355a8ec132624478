#!/usr/bin/env bash
# The installation medium: written by the medium target's script into a
# temporary folder, installed by its own tobiraki2 in a scripted run (keys and
# answers as a user gives them) into a temporary home, and the installed
# program started from its shortcut's Exec line.
# Usage: medium_test.sh CMAKE MEDIUM_ARGS... (the script last)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
cmake=$1
shift 1

medium=$work/medium
mkdir -p "$medium/Old"; : >"$medium/Old/Shortcut.ini"  # left by an earlier build
"$cmake" -DMEDIUM="$medium" "$@" >"$work/make.log" 2>&1 || { cat "$work/make.log" >&2; fail "make_medium failed"; }
[ ! -e "$medium/Old" ] || fail "an earlier medium's product stayed"

product=$medium/Saifuna2
ini=$product/Shortcut.ini
# The medium's maker writes Shortcut.ini in CP932, as tobiraki2 reads it first.
! iconv -f UTF-8 -t UTF-8 "$ini" >/dev/null 2>&1 || fail "Shortcut.ini is UTF-8, not CP932"
text=$(iconv -f CP932 -t UTF-8 "$ini") || fail "Shortcut.ini is not CP932"
[[ $text == *$'\r\n[lisence]\r\nSaifuna2 使用許諾書\r\n'* ]] || fail "the licence does not follow [lisence]"
[ -x "$product/Program/bin/saifuna2" ] || fail "Program/bin/saifuna2 missing"
cmp -s "$product/Program/licence.txt" "$here/../licence.txt" || fail "Program/licence.txt missing"

home=$work/user
[ -x "$medium/tobiraki2" ] || fail "the medium has no tobiraki2"
# The setup program's own speech settings stay out of the home it installs into.
mkdir -p "$work/setup-data"
status=0
env -u SAIFUNA2_SPEECH HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
  XDG_DESKTOP_DIR="$home/Desktop" SAIFUNA2_HOME="$work/setup-data" QT_QPA_PLATFORM=offscreen \
  "$medium/tobiraki2" --script "$here/medium_install.script" --transcript "$work/setup.txt" \
  2>"$work/setup-stderr.txt" || status=$?
[ "$status" -eq 0 ] || { cat "$work/setup-stderr.txt" >&2; fail "tobiraki2 ended with $status"; }
grep -q $'^msg\t確認\tインストールが完了しました\tok$' "$work/setup.txt" ||
  { cat "$work/setup.txt" >&2; fail "the installation did not complete"; }
target=$home/.local/opt/Saifuna2
for name in Hinmoku.data sf2help.txt tango.txt Calender.txt; do
  cmp -s "$product/Program/share/saifuna2/$name" "$target/share/saifuna2/$name" ||
    fail "share/saifuna2/$name was not installed"
done

shortcuts=$(find "$home" -name '*.desktop' | sort)
[ -n "$shortcuts" ] || fail "no shortcut was made"
grep -qx "$home/Desktop/Saifuna2 家計簿.desktop" <<<"$shortcuts" || fail "no desktop shortcut: $shortcuts"
grep -qx "$home/.local/share/applications/Saifuna2/Saifuna2 家計簿.desktop" <<<"$shortcuts" ||
  fail "no shortcut in the applications menu: $shortcuts"
while IFS= read -r link; do
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$link" || fail "$link is not a valid desktop entry"
  fi
  exec_line=$(sed -n 's/^Exec=//p' "$link")
  [ "${exec_line//\"/}" = "$target/bin/saifuna2" ] || fail "$link starts '$exec_line'"
done <<<"$shortcuts"

first_book_run "$target/bin/saifuna2" "$here/first_book.script"
echo "medium: ok"
