#!/usr/bin/env bash
# The real program as Orca meets it: a scripted run on an X server of its own
# (Xvfb) with the accessibility bus on and 標準部品読み上げ=しない, while
# a11y_app_client.py reads its windows over AT-SPI (the ledger, the month's
# statement with its merged total rows, the entry dialog) and checks their
# names, labels, headers and merged cells. The run's transcript must be the
# script's own expected one: what the program says in that mode does not
# depend on the platform.
#   run_a11y_walk.sh PROGRAM FIXTURE SCRIPT EXPECTED CLIENT WORK TODAY
# Exit 77 (skipped) when Xvfb, the accessibility bus or the client's Python
# modules are missing.
set -u
program=$1 fixture=$2 script=$3 expected=$4 client=$5 work=$6 today=$7
/usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "skipped: python3-dbus missing"; exit 77; }

rm -rf "$work"
mkdir -p "$work/home"
export SAIFUNA2_HOME="$work/home" SAIFUNA2_TODAY="$today" LANG=C.UTF-8
unset SAIFUNA2_SPEECH
for setup in "book 家計" "haset-book 家計" "voicing しない"; do
  # shellcheck disable=SC2086
  "$fixture" $setup || { echo "fixture \"$setup\" failed"; exit 1; }
done

# Every wait of the script marks a window to read: long enough for the walk.
sed 's/^\( *\)wait [0-9]*$/\1wait 6000/' "$script" > "$work/walk.script"

export PROGRAM="$program" SCRIPT="$work/walk.script" CLIENT="$client" WORK="$work"
"$(dirname "$0")/../../testsupport/with_a11y_bus.sh" bash -c '
  SAIFUNA2_SCRIPT_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$PROGRAM" --script "$SCRIPT" --transcript "$WORK/transcript.txt" > "$WORK/program.log" 2>&1 &
  app=$!
  /usr/bin/python3 "$CLIENT" "$app" 120 \
    "[家計] Saifuna2:table+span+rowheader" "入金出金計算書:table+span" "追加:controls" \
    "抽出:controls" "抽出結果:table+span"
  client_rc=$?
  wait "$app"
  app_rc=$?
  echo "program exit status: $app_rc, client exit status: $client_rc"
  [ "$app_rc" -eq 0 ] || { grep -v "^QStandardPaths" "$WORK/program.log"; exit 1; }
  [ "$client_rc" -eq 0 ]
'
status=$?
[ "$status" -eq 0 ] || exit "$status"
diff "$expected" "$work/transcript.txt" > "$work/diff.txt" ||
  { echo "the transcript differs from $expected:"; cat "$work/diff.txt"; exit 1; }
