#!/usr/bin/env bash
# One run of the real program against a stand-in speech server that misbehaves:
#   run_speech_server_run.sh MODE PROGRAM FIXTURE FAKE_SERVER SCRIPT EXPECTED WORK TODAY
# MODE stall: the server accepts and never answers.
# MODE down:  the server goes away after the first text and returns 1.5 s later.
# The run must end normally with the same windows, captions and message boxes as
# EXPECTED (the same script played with the recording backend): speech never
# holds the program up. Then what the server received is checked for the mode.
set -euo pipefail
mode=$1 program=$2 fixture=$3 fake=$4 script=$5 expected=$6 work=$7 today=$8

rm -rf "$work"
mkdir -p "$work/home"
export SAIFUNA2_HOME="$work/home" SAIFUNA2_TODAY="$today" LANG=C.UTF-8
unset SAIFUNA2_SPEECH_LOG
"$fixture" book 家計

case $mode in
  stall) fake_args=(--stall) ;;
  down) fake_args=(--down-after 1 --down-ms 1500) ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
"$fake" "$work/speechd.sock" "$work/notes.txt" "${fake_args[@]}" &
fake_pid=$!
trap 'kill $fake_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -S "$work/speechd.sock" ] && break; sleep 0.05; done

SAIFUNA2_SPEECH=speechd SPEECHD_ADDRESS="unix_socket:$work/speechd.sock" SAIFUNA2_SPEECHD_AUTOSPAWN=0 \
  "$program" --script "$script" --transcript "$work/transcript.txt" 2> "$work/stderr.txt" || {
  echo "the scripted run failed:" >&2; cat "$work/stderr.txt" >&2; exit 1; }
kill $fake_pid; wait $fake_pid 2>/dev/null || true

fail() { echo "$*" >&2; echo "--- stderr" >&2; cat "$work/stderr.txt" >&2; echo "--- the server received" >&2; cat "$work/notes.txt" >&2; exit 1; }

# Everything but the speech lines, which the recording backend alone writes.
not_speech() { grep -avE $'^(speak|reader|char|stop|reset)\t' "$1" || true; }
diff <(not_speech "$expected") <(not_speech "$work/transcript.txt") > "$work/diff.txt" ||
  fail "the run went differently from $expected:"$'\n'"$(cat "$work/diff.txt")"

notice_lines=$(grep -c '音声' "$work/stderr.txt" || true)
[ "$notice_lines" = 1 ] || fail "the loss of speech must be said once on stderr, not $notice_lines times"
# The texts the recording backend spoke, as the server notes them.
spoken() { grep -a $'^speak\t' "$expected" | cut -f2- | sed 's/^/SPEAK /'; }

case $mode in
  stall)
    grep -q '応答しません' "$work/stderr.txt" || fail "the stall is not named"
    grep -q '^SET SELF CLIENT_NAME' "$work/notes.txt" || fail "the server was never asked"
    ! grep -q '^SPEAK' "$work/notes.txt" || fail "a text got through a server that never answers"
    ;;
  down)
    grep -q '接続が切れました' "$work/stderr.txt" || fail "the loss is not named"
    [ "$(grep -c '^SET SELF CLIENT_NAME' "$work/notes.txt")" -ge 2 ] || fail "no second connection"
    lost=$(grep -n '^SPEAK 音声が途切れていました $' "$work/notes.txt" | head -1 | cut -d: -f1)
    [ -n "$lost" ] || fail "the user is not told that speech was lost"
    [ "$(sed -n "$((lost - 1))p" "$work/notes.txt")" = "SET SELF PRIORITY message" ] || fail "the notice is not a MESSAGE"
    last=$(spoken | tail -1)
    tail -n +"$lost" "$work/notes.txt" | grep -qxF "$last" || fail "the last move ($last) was not heard after the return"
    [ "$(grep -m1 '^SPEAK' "$work/notes.txt")" = "$(spoken | head -1)" ] || fail "the opening text did not arrive first"
    # The moves made while the server was away are not read out late.
    ! tail -n +"$lost" "$work/notes.txt" | grep -qxF "$(spoken | sed -n 2p)" || fail "a stale move was read out late"
    ;;
esac
