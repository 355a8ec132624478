#!/usr/bin/env bash
# The installation medium: written by the medium target's script into a
# temporary folder, installed as tobiraki2 installs it into a temporary home,
# and the installed program started from its shortcut's Exec line.
# Usage: medium_test.sh INSTALLER CMAKE MEDIUM_ARGS... (the script last)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
installer=$1 cmake=$2
shift 2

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
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_DESKTOP_DIR=$home/Desktop
"$installer" "$medium" >"$work/installed.txt" || fail "the installation failed"
target=$(head -1 "$work/installed.txt")
[ "$target" = "$home/.local/opt/Saifuna2" ] || fail "installed into $target"
for name in Hinmoku.data sf2help.txt tango.txt Calender.txt; do
  cmp -s "$product/Program/share/saifuna2/$name" "$target/share/saifuna2/$name" ||
    fail "share/saifuna2/$name was not installed"
done

shortcuts=$(tail -n +2 "$work/installed.txt" | grep '\.desktop$' || true)
[ -n "$shortcuts" ] || fail "no shortcut was made"
grep -qx "$home/Desktop/Saifuna2 家計簿.desktop" <<<"$shortcuts" || fail "no desktop shortcut: $shortcuts"
grep -qx "$XDG_DATA_HOME/applications/Saifuna2/Saifuna2 家計簿.desktop" <<<"$shortcuts" ||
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
