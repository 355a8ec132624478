#!/usr/bin/env bash
# Makes the README's screenshots (docs/screenshots/*.png) under Xvfb: the
# ledger in three colour schemes at zoom levels 1 and 7, the entry dialog, and a
# message box at zoom level 7. Each picture is taken by the scripted run's
# "shot" command from a fresh data root with a sample cash book.
#   scripts/screenshots.sh [BUILD_DIR]     (default: build; built beforehand)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=$(pwd)/docs/screenshots
program=$build/bin/saifuna2
fixture=$build/bin/saifuna2_fixture
for f in "$program" "$fixture"; do
  [ -x "$f" ] || { echo "screenshots.sh: $f is missing; build first" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "screenshots.sh: xvfb-run is missing (package xvfb)" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shot NAME SCHEME ZOOM SCRIPT-LINES: one scripted run on a fresh data root.
shot() {
  local name=$1 scheme=$2 zoom=$3 lines=$4
  local home=$work/$name
  rm -rf "$home" && mkdir -p "$home"
  export SAIFUNA2_HOME=$home SAIFUNA2_TODAY=20110405 LANG=C.UTF-8 SAIFUNA2_SPEECH=none
  "$fixture" book 家計 >/dev/null
  "$fixture" haset-book 家計 >/dev/null
  case $name in
    preview*) "$fixture" entries 家計 50 20110406 >/dev/null ;;  # two printed pages
  esac
  # Scheme, zoom and a window as large as the pictures; the settings files are CP932.
  printf '[表示設定]\r\n色設定=%s\r\n拡大設定=%s\r\n' "$scheme" "$zoom" | iconv -f UTF-8 -t CP932 >>"$home/Haset.ini"
  [ "$name" = preview-inverse ] && printf '[印刷設定]\r\n表示色=反転\r\n' | iconv -f UTF-8 -t CP932 >>"$home/Haset.ini"
  printf '[MainFormF]\r\nLeft=0\r\nTop=0\r\nWidth=1280\r\nHeight=800\r\nState=0\r\n' >"$home/form.ini"
  printf '%b\nshot %s\n' "$lines" "$out/$name.png" >"$home/run.script"
  # What closing asks afterwards: keep the entry (いいえ), leave the dialog (はい).
  case $name in
    message*) printf 'answer no\n' >>"$home/run.script" ;;
    entry*) printf 'key Esc\nanswer yes\n' >>"$home/run.script" ;;
    preview*) printf 'key Esc\n' >>"$home/run.script" ;;
  esac
  SAIFUNA2_SCRIPT_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
    "$program" --script "$home/run.script" --transcript "$home/transcript.txt" 2> >(grep -v XDG_RUNTIME_DIR >&2)
  echo "$out/$name.png"
}

# The cursor on the second entry of 5 April 2011.
moves='key Down\nkey Down\nkey Right'
for zoom in 1 7; do
  shot "ledger-scheme1-zoom$zoom" 1 "$zoom" "$moves"   # 白黒: black on white
  shot "ledger-scheme4-zoom$zoom" 4 "$zoom" "$moves"   # 黒黄反転: yellow on black
  shot "ledger-scheme7-zoom$zoom" 7 "$zoom" "$moves"   # 青黄: blue on yellow
done
# The entry dialog (F2) on its description field, with a text typed.
shot entry-dialog 1 1 'key F2\nkey Tab\nkey Tab\nkey Tab\ntype 夕食'
# Deleting a marked entry asks first (a question at zoom level 7).
shot message-zoom7 1 7 'key Down\nkey Space\nkey Ctrl+D'
# The print preview of the month of April (Ctrl+P), standard and inverse display.
shot preview-standard 1 1 'key Ctrl+F1\nkey Ctrl+F1\nkey Ctrl+P'
shot preview-inverse 1 1 'key Ctrl+F1\nkey Ctrl+F1\nkey Ctrl+P'
