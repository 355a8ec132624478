#!/usr/bin/env bash
# A start while another start is still making the first cash book:
#   run_concurrent_start.sh PROGRAM FIXTURE SCRIPT EXPECTED WORK TODAY
# The fixture plays the other start: it holds the data root's lock and a cash
# book 家計 whose tables are half made, for a while. The program, started
# meanwhile, must wait for it and then open 家計 as SCRIPT / EXPECTED say.
set -euo pipefail
program=$1 fixture=$2 script=$3 expected=$4 work=$5 today=$6

rm -rf "$work"
mkdir -p "$work/home"
export SAIFUNA2_HOME="$work/home" SAIFUNA2_TODAY="$today" LANG=C.UTF-8
unset SAIFUNA2_SPEECH

"$fixture" making 家計 2500 "$work/making" 2> "$work/making.stderr" &
making_pid=$!
trap 'kill $making_pid 2>/dev/null || true' EXIT
for _ in $(seq 200); do [ -e "$work/making" ] && break; sleep 0.05; done
[ -e "$work/making" ] || { echo "the other start never began making 家計" >&2; cat "$work/making.stderr" >&2; exit 1; }

status=0
"$program" --script "$script" --transcript "$work/transcript.txt" 2> "$work/stderr.txt" || status=$?
wait $making_pid || { echo "the other start failed:" >&2; cat "$work/making.stderr" >&2; exit 1; }
[ $status = 0 ] || { echo "the scripted run failed ($status):" >&2; cat "$work/stderr.txt" >&2; exit 1; }
diff "$expected" "$work/transcript.txt" > "$work/diff.txt" ||
  { echo "the transcript differs from $expected:" >&2; cat "$work/diff.txt" >&2; exit 1; }
